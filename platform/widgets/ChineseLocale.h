#pragma once

class QApplication;

// Makes the program speak Chinese wherever Qt writes for it: the default
// locale becomes zh_CN (calendars' month and day names, numbers, sizes and
// dates in file dialogs) and Qt's own texts are translated (确定, 取消, 是,
// 否). Called once at start, before any window is made.
void useChineseLocale(QApplication& app);
