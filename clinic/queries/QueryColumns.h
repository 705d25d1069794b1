#pragma once

#include "platform/widgets/DataSetModel.h"

#include <QPushButton>

// Small makers the query windows share for their grid columns and buttons.

// A text column over a field, width in characters, with its own title when given.
GridColumn textColumn(const char* field, int displayWidth, const char* title = nullptr);
// A right-aligned number column (quantities) and a money column with two decimals.
GridColumn numberColumn(const char* field, int displayWidth);
GridColumn moneyColumn(const char* field, int displayWidth);
// A button with its object name.
QPushButton* queryButton(const char* objectName, const QString& text);
