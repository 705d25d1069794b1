#pragma once

// The file dialog behind Messages::openFileName and saveFileName.
//
// A file dialog must never open a database file this program uses: closing
// any descriptor of a file drops the process's locks on it, and another
// program would then delete the database's log under us. Qt's file model
// learns each file's type and icon by reading its first bytes; here both come
// from the name alone, and the dialog starts listing only once that is set,
// in a folder that holds none of our databases. Sizes, dates, column titles
// and types are written in Chinese. A dialog starts in the proposed folder,
// or in the documents or home folder when the proposal is empty, relative,
// missing or a folder holding a database this program has open; a save over
// such a database, its log, index or lock file is refused with a message.

#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

namespace filedialog {

enum class Purpose { Open, Save };

// The dialog, ready to exec(): not the platform's native one.
std::unique_ptr<QFileDialog> build(
    QWidget* parent, Purpose purpose, const QString& caption, const QString& proposed, const QString& filter);

// Where a dialog starts for a proposed folder or file: the proposal when its
// folder exists and holds no database this program has open; otherwise the
// user's documents folder when it exists, else the home folder (with the
// proposal's file name for a save). An empty proposal starts there too.
QString startPath(const QString& proposed, Purpose purpose);

// True when `path` names a database file this program has open, or its
// log, index, journal or lock file beside it: a save must never replace one.
bool isDatabaseFile(const QString& path);

// Why a file chosen to be opened and read cannot be: not a regular file (a
// folder, a FIFO, a device, a link to nothing), or a database file this
// program has open. Empty when it can be read.
QString notReadableAsFile(const QString& path);

// The type a file dialog shows for a file, from its name only.
QString typeOfName(const QString& fileName, bool isFolder);

} // namespace filedialog
