#pragma once

class QApplication;

// The clinic program from start to end: the translations, the windows made
// at start-up (main window, about window, data module, print layout), the
// login and the event loop. Returns the program's exit code: 0 after a
// normal end or a cancelled login, 1 when the database cannot be opened.
int runClinicProgram(QApplication& app);

// The program's name (it titles message boxes; no display name, so window
// captions read exactly as set) and the Chinese texts of Qt's dialogs.
void setClinicProgramIdentity(QApplication& app);

// The Chinese locale and the Chinese texts of Qt's own dialogs (确定/取消/是/否).
void loadQtTranslations(QApplication& app);
