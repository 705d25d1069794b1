#pragma once

class QAbstractButton;
class QKeySequence;
class QWidget;

// The keyboard conventions every window of ours follows, put on a window
// once its widgets are made:
//   - a read-only box (line edit, spin box, text edit) is out of the Tab
//     chain: a click still focuses it, so that its text can be selected and
//     copied; a box that later becomes editable comes back into the chain;
//   - Ctrl+PgDn and Ctrl+PgUp show the next and the previous page of the tab
//     widget holding the focus (the window's first tab widget when the focus
//     is in none), skipping hidden and disabled pages and wrapping around.
void useKeyboardConventions(QWidget* window);

// A key for a button of window, active while the focus is inside window (so
// that two windows of one MDI frame never compete for it): the key clicks
// the button when it is visible and enabled. The caption is left as it is;
// the tooltip names the key ("快捷键：Ctrl+S").
void addButtonShortcut(QAbstractButton* button, const QKeySequence& key, QWidget* window);

// Shows the next (step 1) or previous (step -1) visible, enabled page of the
// tab widget that holds the focus in window (or its first tab widget).
// False when there is no such tab widget or no other page.
bool switchTabPage(QWidget* window, int step);
