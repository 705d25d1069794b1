#pragma once

#include <QStringList>
#include <QTextStream>
#include <functional>

// The commands of mazurel-admin, apart from main() so that tests can run them.
// Returns the process exit status: 0 on success.
int runAdminCommand(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err);

// Runs a command's work on a database: what the engine or a library refused
// is written as its message, and the command ends with status 1.
int reportingFailures(QTextStream& err, const std::function<int()>& work);
