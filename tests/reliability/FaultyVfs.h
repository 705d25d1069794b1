#pragma once

#include <QString>
#include <cstdint>

// An SQLite file layer over the default one that can fail on purpose, for
// tests of damaged and full disks without root rights or a special mount:
//
//   FaultyVfs::install()   makes it the default, so every connection opened
//                          afterwards (Database::open …) goes through it
//   setDiskSpace(n)        after n more bytes written (database, journal
//                          and log files alike) every write fails as a full
//                          disk; -1 means no limit
//   setReadOnly(true)      files open as a read-only file does for a user
//                          without write permission: a read-write open
//                          quietly becomes read-only
//
// Faults apply only to files whose path contains the filter text (the test's
// own folder), so other connections in the process are never disturbed.
namespace FaultyVfs {

void install();
void uninstall();
void setPathFilter(const QString& text);
void setDiskSpace(std::int64_t bytes);
void setReadOnly(bool on);
// Clears every fault.
void reset();
// Bytes written through the layer since the last reset (all files).
std::int64_t bytesWritten();

} // namespace FaultyVfs
