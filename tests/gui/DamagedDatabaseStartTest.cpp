// Mazurel started on a damaged OK.db: empty, cut short, not SQLite, read-only
// or held by another program. Each ends the program with one message that
// names the file once and its folder; the main window never shows and the
// file is left exactly as it was.
#include "GuiTestSupport.h"
#include "../reliability/FaultyVfs.h"
#include "clinic/app/ClinicProgram.h"
#include "clinic/app/TfrmMain.h"
#include "platform/db/Database.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <optional>

class TestDamagedDatabaseStart : public QObject
{
    Q_OBJECT

private slots:
    // The faulty file layer is installed once for the whole test case, and init resets it before
    // each row. The read-only case is made through this layer with setReadOnly rather than on the
    // file itself.
    void initTestCase() { FaultyVfs::install(); }

    // Each data row starts with no recorded messages and no modal handlers, because the test later
    // requires exactly one message from the run.
    void init()
    {
        Messages::reset();
        Messages::setTestMode(true);
        clearModalHandlers();
        FaultyVfs::reset();
    }

    // Each row pairs a kind of damage with a piece of text that the single start-up message must
    // contain.
    void oneMessageAndTheFileUntouched_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "empty"
                               << "是空的";
        QTest::newRow("truncated") << "truncated"
                                   << "OK.db";
        QTest::newRow("not SQLite") << "text"
                                    << "不是可用的数据库";
        QTest::newRow("read-only") << "readonly"
                                   << "只读";
        QTest::newRow("locked") << "locked"
                                << "正被另一个程序使用";
    }

    void oneMessageAndTheFileUntouched()
    {
        QFETCH(QString, damage);
        QFETCH(QString, expected);
        TempClinicFolder folder;
        const QString path = folder.databasePath();
        {
            Database db = folder.open();
            // Three hundred rows, each with a 300-character note, grow the file so that the
            // truncated case cuts through stored data instead of leaving almost nothing.
            for (int i = 0; i < 300; ++i)
                db.execute(
                    "insert into 药品表 (药品名, 说明) values (?, ?)", {QString("药%1").arg(i), QString(300, 'x')});
            // A TRUNCATE checkpoint moves the write-ahead log into OK.db and empties the log, so
            // the damage that follows reaches all the data. The block closes this connection
            // before any damage is made.
            db.execScript("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        // The locking connection must outlive the program run so the lock is held the whole time.
        // It is released only at the reset after the checks.
        std::optional<Database> holder;
        FaultyVfs::setPathFilter(folder.path());
        if (damage == "empty")
            QFile::resize(path, 0);
        else if (damage == "truncated")
            QFile::resize(path, QFileInfo(path).size() / 3);
        else if (damage == "text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray("not a database\n").repeated(100));
        } else if (damage == "readonly") {
            FaultyVfs::setReadOnly(true);
        } else if (damage == "locked") {
            holder.emplace(Database::open(path));
            // Exclusive locking mode, an open exclusive transaction and a pending write keep OK.db
            // held by this second connection.
            holder->execScript("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; create table 锁 (x);");
        }
        // The hash is taken after the damage, so the final comparison shows that the program
        // changed nothing in the damaged file.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        file.close();

        bool mainWindowSeen = false;
        // Any modal window counts as a failure here: the first one the program would show on a
        // healthy start is the login dialog.
        whenModalShown([&](QWidget* w) { // a login dialog must not come
            mainWindowSeen = true;
            rejectDialog(w);
        });
        QCOMPARE(runClinicProgram(*qApp), 1);
        clearModalHandlers();
        QVERIFY(!mainWindowSeen);
        QCOMPARE(Messages::shown().size(), 1);
        const QString text = Messages::shown().first().text;
        QVERIFY2(text.contains(expected), qPrintable(text));
        // The file name must appear exactly once, while the folder path must also appear in native
        // separators.
        QVERIFY2(text.count("OK.db") == 1, qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(folder.path())), qPrintable(text));

        // The lock and the read-only fault are dropped only now, so the program met them for its
        // whole run.
        holder.reset();
        FaultyVfs::reset();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256), before);
    }
};

QTEST_MAIN(TestDamagedDatabaseStart)
#include "DamagedDatabaseStartTest.moc"
