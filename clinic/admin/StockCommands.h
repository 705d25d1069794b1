#pragma once

#include <QDate>
#include <QStringList>
#include <QTextStream>

// mazurel-admin check-stock DB: every drug whose stock ledger does not add up
// to its 库存量, one line each; status 1 when there is one.
int runCheckStock(const QStringList& args, QTextStream& out, QTextStream& err);

// mazurel-admin receive DB FILE.csv [--supplier NAME] [--date yyyy-mm-dd]
// [--note NUMBER] [--again]: posts a supplier's delivery list as one
// delivery, or nothing when a byte, a line or a row is bad. A delivery
// whose 送货单号 and supplier were posted before is refused unless --again.
int runReceive(const QStringList& args, const QDate& today, QTextStream& out, QTextStream& err);
