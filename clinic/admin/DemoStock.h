#pragma once

#include "platform/db/Database.h"

#include <QDate>

// The stock history of a demo database, inside the caller's transaction,
// after its drugs and prescriptions are in: a 扣减 ledger row for every line
// of each prescription whose stock was deducted, a delivery about every two
// weeks (20 to 40 drugs of the herbal catalogue, some reversed soon after),
// and an opening stock (期初) per drug just large enough that no stock ever
// went below zero. Each drug's 库存量 becomes what its ledger adds up to.
// The same seed gives the same history. Returns the deliveries made.
int FillDemoStockHistory(Database& db, const QDate& firstDay, const QDate& lastDay, quint64 seed);
