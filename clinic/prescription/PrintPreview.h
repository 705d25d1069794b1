#pragma once

#include "clinic/prescription/PrescriptionTypes.h"

#include <QList>

class QWidget;

// Composes the A5 prescription sheet from a prescription window's header and
// lines and shows its print preview over parent. False when nothing was shown.
bool ShowPrintPreview(QWidget* parent, const PrescriptionHeader& header, const QList<PrescriptionLine>& lines);
