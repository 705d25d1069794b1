#pragma once

#include "clinic/prescription/PrescriptionTypes.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>

// A history prescription (a 药方主表 row with a 单据号) as its window would
// print it: the header from the row, the lines in the order they were saved.
struct SavedPrintout
{
    PrescriptionHeader header;
    QList<PrescriptionLine> lines;
};

// Reads the prescription with that 药方主表.ID. False with a message when
// there is no such history prescription (a library template has no 单据号
// and is not one).
bool readSavedPrintout(Database& db, const QString& prescriptionId, SavedPrintout* printout, QString* error);

// The clinic's name as the settings row holds it (empty without one).
QString readClinicName(Database& db);
