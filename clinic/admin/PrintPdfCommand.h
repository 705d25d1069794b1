#pragma once

#include <QStringList>
#include <QTextStream>

// mazurel-admin print-pdf DB ID OUT.pdf: the printed sheet of a history
// prescription (药方主表.ID) as a one-page A5 PDF, composed as the print
// preview shows it. Needs a QGuiApplication (fonts); returns the exit status.
int runPrintPdf(const QStringList& args, QTextStream& out, QTextStream& err);
