#pragma once

#include "platform/data/DataSet.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Rows that hang under another row: a drug or a template under its category
// (类别ID holds the category's ID as text), a template line under its
// template (药方主表ID), a prescription linked to a medical record (病历ID).
// Another window or program may delete the parent while a child is being
// typed; the save then checks the parent inside its own transaction (the
// transaction is begun for writing, so the parent cannot go between the
// check and the write) and is refused with a message naming the parent.

// Whether the parent row is still there. An empty key names no parent and
// counts as there.
bool categoryExists(Database& db, const QString& categoryId);
bool templateExists(Database& db, const QString& templateId);
bool linkedRecordExists(Database& db, const QVariant& recordId);

// The refusals, naming the parent.
QString missingCategoryMessage(const QString& categoryId);
QString missingTemplateMessage(const QString& templateId);
QString missingRecordMessage(const QString& recordNumber);

// Write checks for the data sets that write such rows: the set's 类别ID
// (drugs, templates) or 药方主表ID (template lines) must name a row.
DataSet::WriteCheck requireCategory();
DataSet::WriteCheck requireTemplate();

// What such deletions left behind in a file written before the checks, one
// line each with its count: drugs and templates filed under a missing
// category, template or prescription lines whose head is missing,
// prescriptions whose 病历ID names no record. Empty when there is none.
// Only reads.
QStringList findOrphanRows(Database& db);
