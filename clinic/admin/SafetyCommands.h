#pragma once

#include <QStringList>
#include <QTextStream>

// The safety checks from the command line; every one only reads (a
// read-only connection), so a read-only file works and nothing changes.

// mazurel-admin check-templates DB [--pregnant]: each 十八反/十九畏 conflict
// of a library template (and, with --pregnant, each line on a pregnancy
// list), and each item of a line text that does not read, one line each.
int runCheckTemplates(const QStringList& args, QTextStream& out, QTextStream& err);

// mazurel-admin check-doses DB: each dose finding of a library template,
// each line whose dose cannot be checked and each item that does not read.
int runCheckDoses(const QStringList& args, QTextStream& out, QTextStream& err);

// mazurel-admin check-lines DB [--pregnant] [FILE]: prescriptions in
// line-text form, one a line of FILE or of the standard input, each checked
// as the prescription window checks one; every finding one tab-separated
// line: the input line's number, the kind, the drugs as written, the dose,
// the text of the finding.
int runCheckLines(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err);

// mazurel-admin check-names DB: the names the clinic writes that contain a
// drug name of the tables but are neither in them nor mapped in 本院药名, each
// with the drugs it might mean; then their count.
int runCheckNames(const QStringList& args, QTextStream& out, QTextStream& err);
