#pragma once

#include <QString>

// A text cell of a file a spreadsheet program opens (CSV exports, the
// tab-separated lines of the checks). A cell beginning with =, +, -, @, a
// tab or a carriage return would be taken for a formula there (a drug named
// =HYPERLINK(…) would become a live link), so such a text gets a leading
// apostrophe: spreadsheets show it as text and evaluate nothing. Every other
// text is returned as it is. Numbers are not passed here: a number column's
// cells stay numbers (negative ones included).
QString spreadsheetSafeText(const QString& text);
