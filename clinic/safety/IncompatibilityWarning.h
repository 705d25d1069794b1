#pragma once

#include "clinic/safety/IncompatibilityCheck.h"

class QWidget;

namespace clinic {

// Shows the findings of a prescription's check in one question box, every
// conflict listed and "是否继续" asked; true when the user answers 是 or when
// there is nothing to show.
bool confirmDespiteIncompatibilities(QWidget* parent, const IncompatibilityReport& report);

} // namespace clinic
