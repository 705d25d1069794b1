#pragma once

#include <QStringList>
#include <QTextStream>

// mazurel-admin print-pdf DB ID OUT.pdf: the printed sheet of a history
// prescription (药方主表.ID) as an A5 PDF (a page for each sheet), composed as the print
// preview shows it. Needs a QGuiApplication (fonts); returns the exit status.
int runPrintPdf(const QStringList& args, QTextStream& out, QTextStream& err);
