#pragma once

#include "clinic/safety/SafetyCheck.h"

class QWidget;

namespace clinic {

// Shows the findings of a prescription's checks (配伍禁忌 and doses) in one
// question box, every finding listed and "是否继续" asked; true when the user
// answers 是 or when there is nothing to show. 否 is the default button, so
// Enter never goes on through a warning.
bool confirmDespiteFindings(QWidget* parent, const SafetyReport& report);

} // namespace clinic
