#pragma once

#include "platform/db/Database.h"

#include <functional>

// Called after each step of a copy with the pages copied so far and the
// pages in all; returning false stops the copy.
using CopyProgress = std::function<bool(qint64 copiedPages, qint64 totalPages)>;

// Copies every page of one database into another with the engine's online
// backup, a slice at a time so that a progress bar can follow.
//
// The source is read inside one read transaction (opened here unless the
// source is already in one), so the copy is the state of one moment even
// while other connections keep writing: with write-ahead logging they are
// not held up, with the classic journal a writer waits until the copy ends.
// The destination's former content is replaced in one transaction of its
// own, so it holds either its old content or the whole new one.
//
// Returns false when progress stopped the copy (the destination is then
// unchanged). Throws DatabaseError when the engine fails. pagesPerStep sets
// the slice (tests use small ones to write between slices).
inline constexpr int kCopyPagesPerStep = 4096; // 16 MiB of 4 KiB pages
bool copyDatabaseOnline(
    Database& source, Database& destination, const CopyProgress& progress = {}, int pagesPerStep = kCopyPagesPerStep);
