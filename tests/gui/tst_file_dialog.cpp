// The program's file dialog on the folder of an open clinic database: it
// lists OK.db, its log and its index without opening any of them (opening and
// closing one would drop the program's locks on the database), speaks
// Chinese, starts away from the database's folder and refuses to save over
// a database in use.
#include "platform/db/Database.h"
#include "platform/db/FileLocks.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/Messages.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

// A folder holding a small clinic file in write-ahead-log mode.
class ClinicFolder
{
public:
    // Creates OK.db in a new temporary folder, in write-ahead-log mode, with one settings row.
    ClinicFolder()
    {
        Database db = Database::create(databasePath());
        db.useWriteAheadLog();
        db.execScript("create table 设置表 (ID integer primary key, 默认密码 text);"
                      "insert into 设置表 (默认密码) values ('123');");
    }
    QString path() const { return m_dir.path(); }
    QString databasePath() const { return m_dir.filePath("OK.db"); }
    Database open() const { return Database::open(databasePath()); }

private:
    // The temporary folder is deleted when the object is destroyed, which cleanup triggers.
    QTemporaryDir m_dir;
};

class TestFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Messages::reset();
        Messages::setTestMode(true);
        folder = std::make_unique<ClinicFolder>();
    }
    void cleanup() { folder.reset(); }

    void listingTheDatabasesFolderKeepsItsLocks()
    {
        Database db = folder->open();
        // An update that changes nothing still writes to the log, so the -wal and -shm files
        // exist.
        db.execute("update 设置表 set 默认密码=默认密码");
        QVERIFY(QFileInfo::exists(folder->databasePath() + "-wal"));
        QVERIFY(QFileInfo::exists(folder->databasePath() + "-shm"));
        // The lock lookup takes the absolute path in the file system's encoding.
        const QByteArray path = QFile::encodeName(QFileInfo(folder->databasePath()).absoluteFilePath());
        QVERIFY(sqlitelocks::heldLocks(path).onDatabase);
        QVERIFY(sqlitelocks::heldLocks(path).onIndex);
        // Saved so the test can check at the end that listing the folder set off no recovery.
        const int recoveries = sqlitelocks::recoveryCount();

        // The real dialog, as a user who went to the database's folder sees it.
        const auto dialog = filedialog::build(nullptr, filedialog::Purpose::Save, "备份数据库",
            folder->path() + "/备份.db", "所有文件 (*)");
        auto* model = dialog->findChild<QFileSystemModel*>();
        QVERIFY(model);
        // Records when the model has finished loading a folder.
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog->setDirectory(folder->path());
        dialog->show();
        const QModelIndex root = model->index(folder->path());
        // The folder has to list at least the database, its log and its index.
        QTRY_VERIFY(loaded.count() > 0 && model->rowCount(root) >= 3);
        // Every row's icon and type asked for, as the views do when drawn.
        QStringList names;
        QMap<QString, QString> types;
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex name = model->index(row, 0, root);
            // Asks for every row's icon and type (column 2), as the views do when they draw, since
            // reading them must not open the files.
            model->data(name, Qt::DecorationRole);
            names << name.data().toString();
            types[name.data().toString()] = model->index(row, 2, root).data().toString();
        }
        // Gives any work that the icon and type requests started time to finish before the locks
        // are checked.
        QTest::qWait(200);
        QVERIFY2(names.contains("OK.db") && names.contains("OK.db-wal") && names.contains("OK.db-shm"),
            qPrintable(names.join(' ')));
        QVERIFY(sqlitelocks::heldLocks(path).onDatabase);
        QVERIFY(sqlitelocks::heldLocks(path).onIndex);
        // A second write after the listing, with the recovery count unchanged, shows the database
        // is still usable as before.
        db.execute("update 设置表 set 默认密码=默认密码");
        QCOMPARE(sqlitelocks::recoveryCount(), recoveries);
        QCOMPARE(types["OK.db"], QString("数据库文件"));
        QCOMPARE(types["OK.db-wal"], QString("数据库日志文件"));


        // The view's columns in Chinese.
        auto* proxy = dialog->proxyModel();
        QVERIFY(proxy);
        QCOMPARE(proxy->headerData(0, Qt::Horizontal).toString(), QString("名称"));
        QCOMPARE(proxy->headerData(3, Qt::Horizontal).toString(), QString("修改日期"));
        const QModelIndex okDb = proxy->mapFromSource(model->index(folder->databasePath()));
        const QModelIndex wal = proxy->mapFromSource(model->index(folder->databasePath() + "-wal"));
        const QString walSize = proxy->index(wal.row(), 1, wal.parent()).data().toString();
        // The size reads as a number followed by KB, MB or 字节.
        QVERIFY2(QRegularExpression("^[\\d.]+ (KB|MB|字节)$").match(walSize).hasMatch(), qPrintable(walSize));
        // The modified date reads as year-month-day hours:minutes.
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$")
                    .match(proxy->index(okDb.row(), 3, okDb.parent()).data().toString())
                    .hasMatch());
        dialog->hide();
    }

    void startsAwayFromTheDatabasesFolder()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        // HOME points at a temporary folder so the expected start paths are known; the old value
        // is put back at the end.
        qputenv("HOME", QFile::encodeName(home.path()));
        Database db = folder->open();
        const QString missing = home.path() + "/没有这个文件夹";
        const QString own = home.path() + "/导出";
        QDir().mkpath(own);
        struct Case
        {
            QString proposed;
            filedialog::Purpose purpose;
            QString expected;
        };
        // An empty or bare name starts in home, a missing folder keeps only the file name, the
        // database's folder and files in it are moved to home, and any other existing folder is
        // kept.
        const QList<Case> cases = {
            {"", filedialog::Purpose::Open, home.path()},
            {"查询结果.csv", filedialog::Purpose::Save, home.path() + "/查询结果.csv"},
            {missing + "/处方.pdf", filedialog::Purpose::Save, home.path() + "/处方.pdf"},
            {folder->path(), filedialog::Purpose::Open, home.path()},
            {folder->path() + "/备份.db", filedialog::Purpose::Save, home.path() + "/备份.db"},
            {own + "/查询结果.csv", filedialog::Purpose::Save, own + "/查询结果.csv"},
            {own, filedialog::Purpose::Open, own},
        };
        for (const Case& c : cases)
            QCOMPARE(filedialog::startPath(c.proposed, c.purpose), c.expected);
        // With a documents folder, that one.
        QDir().mkpath(home.path() + "/Documents");
        // Once home has a Documents folder, an empty proposal opens there instead of home.
        QCOMPARE(filedialog::startPath("", filedialog::Purpose::Open), home.path() + "/Documents");
        qputenv("HOME", oldHome);
    }

    void aSaveOverADatabaseInUseIsRefused()
    {
        Database db = folder->open();
        // Covers the database itself and the files that sit beside it, each one refused with the
        // same message.
        for (const char* suffix : {"", "-wal", "-shm", ".lock", "-journal"}) {
            Messages::clearShown();
            Messages::setNextFileName(folder->databasePath() + suffix);
            // An empty name means the save was refused.
            QCOMPARE(Messages::saveFileName(nullptr, "备份数据库", "备份.db"), QString());
            QVERIFY(Messages::lastShown()->text.contains("不能保存到正在使用的数据库文件"));
        }
        // Another name in the same folder is accepted as it is.
        Messages::setNextFileName(folder->path() + "/备份.db");
        QCOMPARE(Messages::saveFileName(nullptr, "备份数据库", "备份.db"), folder->path() + "/备份.db");
    }

    void anOpenedFileMustBeARegularFileNotADatabaseInUse()
    {
        Database db = folder->open();
        QTemporaryDir other;
        const QString fifo = other.filePath("送货单.csv");
        // A named pipe with a .csv name: it looks like a file to import but is not a regular file.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QString csv = other.filePath("清单.csv");
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Refused: the pipe, a folder, the database and its log; each one raises an error.
        for (const QString& refused : {fifo, other.path(), folder->databasePath(), folder->databasePath() + "-wal"}) {
            Messages::clearShown();
            Messages::setNextFileName(refused);
            QCOMPARE(Messages::openFileName(nullptr, "导入送货清单", QString()), QString());
            QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Error);
        }
        Messages::setNextFileName(csv);
        QCOMPARE(Messages::openFileName(nullptr, "导入送货清单", QString()), csv);
    }

    void typesComeFromNamesAlone()
    {
        QCOMPARE(filedialog::typeOfName("资料", true), QString("文件夹"));
        // A name that starts with OK.db and carries more text after it still counts as a database
        // file.
        QCOMPARE(filedialog::typeOfName("OK.db.恢复前-20261213", false), QString("数据库文件"));
        QCOMPARE(filedialog::typeOfName("送货单.CSV", false), QString("CSV 文件"));
        QCOMPARE(filedialog::typeOfName("OK.db.lock", false), QString("锁文件"));
        QCOMPARE(filedialog::typeOfName("说明", false), QString("文件"));
        // An unknown extension is shown in upper case followed by 文件.
        QCOMPARE(filedialog::typeOfName("a.xyz", false), QString("XYZ 文件"));
    }

private:
    std::unique_ptr<ClinicFolder> folder;
};

QTEST_MAIN(TestFileDialog)
#include "tst_file_dialog.moc"
