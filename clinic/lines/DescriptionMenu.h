#pragma once

#include <QString>
#include <QStringList>

class QFont;
class QMenu;

// A text as a menu entry shows it: the menu adds no accelerator, so an "&"
// in a drug's name or description shows as "&".
QString menuCaption(const QString& text);

// The lines of a description as a word-wrapping box `width` pixels wide
// shows them in `font`: each line break starts a new line, long lines wrap.
QStringList wrappedLines(const QString& text, const QFont& font, int width);

// The drug description menu of a prescription line: its drug name, then the
// description's lines wrapped at about 330 pixels. Choosing an entry does nothing.
constexpr int kDescriptionMenuWidth = 330;
void fillDescriptionMenu(QMenu* menu, const QString& drugName, const QString& description);
