/*
 * Builds Qt's own widget-based file dialog with Chinese labels and keeps users away from the
 * program's open database files. build() creates the dialog in an empty temporary folder, so
 * nothing is listed before the name-only icon provider and the size and date proxy are in place,
 * and then moves it to the location startPath chooses. startPath and notReadableAsFile consult
 * sqlitelocks::openDatabaseFiles: a proposed folder that holds an open database is replaced by the
 * documents folder, and a chosen file that is such a database, or its -wal, -shm, -journal or
 * .lock companion, is refused with a message. typeOfName names file types from the name alone.
 */
#include "platform/widgets/FileDialog.h"

#include "platform/db/FileLocks.h"

#include <QAbstractFileIconProvider>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStandardPaths>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>

namespace filedialog {

namespace {

// Icons and types decided from names alone. Qt's own providers ask the MIME
// database, which opens files whose name does not decide their type.
class NameOnlyIcons : public QAbstractFileIconProvider
{
public:
    // The three type-based icons are fetched once here and reused for every file.
    NameOnlyIcons()
        : m_folder(QAbstractFileIconProvider::icon(Folder))
        , m_file(QAbstractFileIconProvider::icon(File))
        , m_drive(QAbstractFileIconProvider::icon(Drive))
    { }
    QIcon icon(IconType type) const override
    {
        switch (type) {
        case Folder:
            return m_folder;
        case Drive:
            return m_drive;
        default:
            return m_file;
        }
    }
    QIcon icon(const QFileInfo& info) const override
    {
        // Roots show the drive icon; the choice uses only QFileInfo flags, never file contents.
        if (info.isRoot())
            return m_drive;
        return info.isDir() ? m_folder : m_file;
    }
    QString type(const QFileInfo& info) const override { return typeOfName(info.fileName(), info.isDir()); }

private:
    QIcon m_folder, m_file, m_drive;
};

// The file model's sizes and dates follow the system's locale, whatever the
// program's: these columns are written here in the program's Chinese forms.
class ChineseColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the display text of the size and date columns changes; sorting and every other role
        // still come from the file model.
        if (role == Qt::DisplayRole && index.isValid() && (index.column() == 1 || index.column() == 3)) {
            // The static_cast holds because QFileDialog puts its QFileSystemModel under the proxy
            // it is given.
            const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
            const QModelIndex source = mapToSource(index);
            if (index.column() == 3)
                return files->lastModified(source).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            // Folders show no size.
            if (files->isDir(source))
                return QString();
            // The traditional format uses powers of 1024 with one decimal, so 1536 bytes shows as
            // 1.5 KB.
            return QLocale(QLocale::Chinese, QLocale::China)
                .formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char16_t* const titles[] = {u"名称", u"大小", u"类型", u"修改日期"};
        // Sections past the four known ones keep the file model's headers.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromUtf16(titles[section]);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// An empty folder of our own in which a new dialog is made: Qt lists the
// folder a dialog is made with at once, before the icons can be set.
QString emptyFolder()
{
    // Made once, on first use, and removed by QTemporaryDir when the program ends; if it cannot be
    // made, the root folder is used.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/filedialog-XXXXXX"));
    return folder.isValid() ? folder.path() : QDir::rootPath();
}

QString defaultFolder()
{
    // Falls back to the home folder when the documents location is unknown or is not a folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

bool holdsOpenDatabase(const QString& folder)
{
    // Canonical paths are compared, so links and relative spellings of the same folder match.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const QString& file : sqlitelocks::openDatabaseFiles())
        if (QFileInfo(file).canonicalPath() == canonical)
            return true;
    return false;
}

} // namespace

QString typeOfName(const QString& fileName, bool isFolder)
{
    if (isFolder)
        return QStringLiteral("文件夹");
    // The name is lower-cased and the table is read in order, so the first matching ending wins:
    // "Shop.DB-wal" becomes "shop.db-wal" and matches -wal before .db.
    const QString name = fileName.toLower();
    struct Ending
    {
        const char* ending;
        const char16_t* type;
    };
    static const Ending endings[] = {
        {"-wal", u"数据库日志文件"},
        {"-shm", u"数据库索引文件"},
        {"-journal", u"数据库日志文件"},
        {".lock", u"锁文件"},
        {".db", u"数据库文件"},
        {".part", u"未完成的文件"},
        {".csv", u"CSV 文件"},
        {".pdf", u"PDF 文件"},
        {".txt", u"文本文件"},
        {".ini", u"设置文件"},
        {".qss", u"皮肤文件"},
        {".png", u"图片"},
        {".jpg", u"图片"},
    };
    for (const Ending& e : endings)
        if (name.endsWith(QLatin1String(e.ending)))
            return QString::fromUtf16(e.type);
    // A name with ".db." inside, such as "shop.db.bak", still counts as a database file.
    if (name.contains(QLatin1String(".db.")))
        return QStringLiteral("数据库文件");
    const QString suffix = QFileInfo(fileName).suffix();
    // Any other suffix shows in upper case, so "a.zip" gives "ZIP" followed by the file word.
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
}

bool isDatabaseFile(const QString& path)
{
    QString base = path;
    // At most one companion ending is stripped, so a companion is judged by the file it belongs
    // to: "data.db-wal" is checked as "data.db".
    for (const char* ending : {"-wal", "-shm", "-journal", ".lock"})
        if (base.endsWith(QLatin1String(ending))) {
            base.chop(qsizetype(qstrlen(ending)));
            break;
        }
    const QFileInfo candidate(base);
    for (const QString& file : sqlitelocks::openDatabaseFiles()) {
        const QFileInfo open(file);
        // Absolute paths match even when the file is gone; canonical paths, compared only when the
        // file exists, also catch links and other spellings.
        if (candidate.absoluteFilePath() == open.absoluteFilePath()
            || (candidate.exists() && candidate.canonicalFilePath() == open.canonicalFilePath()))
            return true;
    }
    return false;
}

QString notReadableAsFile(const QString& path)
{
    // Folders and missing paths are refused before the database check; each message carries the
    // path.
    if (!QFileInfo(path).isFile())
        return QStringLiteral("%1 不是普通文件，不能打开。").arg(path);
    if (isDatabaseFile(path))
        return QStringLiteral("%1 是本程序正在使用的数据库文件，不能这样打开。").arg(path);
    return QString();
}

QString startPath(const QString& proposed, Purpose purpose)
{
    const QFileInfo info(proposed);
    const bool isFolder = !proposed.isEmpty() && info.isDir();
    const QString folder = isFolder ? info.absoluteFilePath() : info.absolutePath();
    const QString name = isFolder ? QString() : info.fileName();
    // A proposal is usable only when it is absolute and its folder exists and holds no open
    // database; a bare "report.csv" fails here.
    const bool usable = !proposed.isEmpty() && info.isAbsolute() && QFileInfo(folder).isDir() && !holdsOpenDatabase(folder);
    if (usable)
        return proposed;
    const QString start = defaultFolder();
    // For saving, the proposed name moves into the default folder, so "report.csv" becomes that
    // folder's "report.csv"; for opening, only the folder is kept.
    return purpose == Purpose::Save && !name.isEmpty() ? QDir(start).filePath(name) : start;
}

std::unique_ptr<QFileDialog> build(
    QWidget* parent, Purpose purpose, const QString& caption, const QString& proposed, const QString& filter)
{
    // Starting in the empty folder makes the first listing happen before the icon provider and the
    // proxy below are set.
    auto dialog = std::make_unique<QFileDialog>(parent, caption, emptyFolder(), filter);
    // The widget dialog is needed because the icon provider, the proxy, the labels and the detail
    // view below only apply to it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // One provider for every dialog, made on the window thread and kept to
    // the end: a dialog does not own it, and its file model may still ask it
    // while the dialog is being destroyed.
    static auto* const icons = new NameOnlyIcons;
    dialog->setIconProvider(icons);
    // The proxy is a child of the dialog and is destroyed with it.
    dialog->setProxyModel(new ChineseColumns(dialog.get()));
    dialog->setAcceptMode(purpose == Purpose::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(purpose == Purpose::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("位置："));
    dialog->setLabelText(QFileDialog::Accept, purpose == Purpose::Save ? QStringLiteral("保存") : QStringLiteral("打开"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    // Room for the Chinese types and whole dates in the detail view.
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // When no child with this name is found, the widths stay as Qt sets them.
        details->header()->resizeSection(0, 280);
        details->header()->resizeSection(1, 90);
        details->header()->resizeSection(2, 120);
        details->header()->resizeSection(3, 140);
    }
    const QString start = startPath(proposed, purpose);
    const QFileInfo startInfo(start);
    // A folder opens as it is; a file path opens its folder with the name already selected, which
    // for saving fills the name field.
    if (startInfo.isDir()) {
        dialog->setDirectory(start);
    } else {
        dialog->setDirectory(startInfo.absolutePath());
        dialog->selectFile(startInfo.fileName());
    }
    return dialog;
}

} // namespace filedialog
