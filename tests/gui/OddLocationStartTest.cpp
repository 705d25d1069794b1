// Mazurel started on a location that is no clinic database file, named by
// MAZUREL_DATABASE or li.ini (a folder, a device, a FIFO, a link to one or
// to nothing, an empty, text or foreign file): one message naming it, no
// login, and nothing changed (no mode, no lock file, no content). The same
// locations given to mazurel-admin print-pdf as its database or its PDF; a
// PDF written is readable by its owner only.
#include "GuiTestSupport.h"
#include "clinic/admin/PrintPdfCommand.h"
#include "clinic/app/ClinicProgram.h"
#include "clinic/common/ProgramFolder.h"
#include "platform/report/ReportPainter.h"
#include "platform/widgets/Messages.h"
#include "tests/support/OddLocations.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

} // namespace

class TestOddLocationStart : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempClinicFolder> m_folder;

private slots:
    void init()
    {
        m_folder = startClinicTest();
        qunsetenv("MAZUREL_DATABASE");
    }

    void cleanup()
    {
        clearModalHandlers();
        qunsetenv("MAZUREL_DATABASE");
        m_folder.reset();
    }

    void startRefusesWhatIsNoClinicFile()
    {
        QTemporaryDir places;
        const QList<OddLocation> locations = makeOddLocations(places.path());
        const QString before = locationsState(places.path(), locations);
        const QString workingBefore = locationState(m_folder->databasePath(), false);
        for (const bool fromSettings : {false, true}) {
            for (const OddLocation& location : locations) {
                const QString label = location.kind + (fromSettings ? " (li.ini)" : " (MAZUREL_DATABASE)");
                Messages::reset();
                Messages::setTestMode(true);
                if (fromSettings) {
                    QSettings ini(skinSettingsFile(), QSettings::IniFormat);
                    ini.setValue("DATABASE/LOCATION", location.path);
                } else {
                    qputenv("MAZUREL_DATABASE", location.path.toUtf8());
                }
                bool loginShown = false;
                whenModalShown([&](QWidget* w) {
                    loginShown = true;
                    rejectDialog(w);
                });
                QVERIFY2(runClinicProgram(*qApp) == 1, qPrintable(label));
                clearModalHandlers();
                QVERIFY2(!loginShown, qPrintable(label));
                QVERIFY2(Messages::shown().size() == 1, qPrintable(label));
                const QString text = Messages::shown().first().text;
                QVERIFY2(text.contains(QDir::toNativeSeparators(location.path)), qPrintable(label + ": " + text));
                QVERIFY2(text.contains("程序将退出"), qPrintable(label + ": " + text));
                QCOMPARE(locationsState(places.path(), locations), before);
                qunsetenv("MAZUREL_DATABASE");
                QSettings(skinSettingsFile(), QSettings::IniFormat).remove("DATABASE/LOCATION");
            }
        }
        // The working folder's OK.db was never the one looked at.
        QCOMPARE(locationState(m_folder->databasePath(), false), workingBefore);
    }

    void printPdfRefusesThemAndWritesOwnerOnly()
    {
        m_folder->open().execScript(
            "insert into 药方主表 (ID, 单据号, 姓名, 日期, 医师, 剂数, 挂号费, 其它费, 处方金额, 处方总金额)"
            " values (3, 'C20261212103000', '王小明', '2026-12-12 10:30', '李医生', 2, 0, 0, 10, 20);"
            "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量) values ('3', '黄芪', '', 'g', 30);");
        const QString database = m_folder->databasePath();
        QTemporaryDir places;
        const QList<OddLocation> locations = makeOddLocations(places.path());
        QString before = locationsState(places.path(), locations);
        const mode_t savedMask = ::umask(022);
        const auto run = [](const QStringList& args, QString* errText) {
            QString outText;
            QTextStream out(&outText), err(errText);
            const int status = runPrintPdf(args, out, err);
            err.flush();
            return status;
        };
        for (const OddLocation& location : locations) {
            QString error;
            // As the database: always refused.
            QVERIFY2(run({"print-pdf", location.path, "3", places.filePath("新.pdf")}, &error) == 1,
                qPrintable(location.kind));
            QVERIFY2(error.contains(QDir::toNativeSeparators(location.path)), qPrintable(error));
            QCOMPARE(locationsState(places.path(), locations), before);
            // As the PDF: an empty or text file is written over, owner-only;
            // anything else is refused.
            error.clear();
            const bool written = location.kind == "空文件" || location.kind == "文本文件";
            QCOMPARE(run({"print-pdf", database, "3", location.path}, &error), written ? 0 : 1);
            if (written) {
                QCOMPARE(modeOf(location.path), mode_t(0600));
                QFile pdf(location.path);
                QVERIFY(pdf.open(QIODevice::ReadOnly));
                QVERIFY(pdf.read(5) == "%PDF-");
                pdf.close();
                ::chmod(QFile::encodeName(location.path).constData(), 0644);
                before = locationsState(places.path(), locations);
                continue;
            }
            QVERIFY2(error.contains(location.path), qPrintable(error));
            QCOMPARE(locationsState(places.path(), locations), before);
        }
        // Nor over the database or the engine's files beside it (whose
        // times the engine's own reading may move; they are looked at by
        // name only, as nothing but the engine may open them): their type,
        // mode and size.
        const auto kept = [](const QString& path) { return locationState(path, false).section(" mtime", 0, 0); };
        for (const QString& beside : {database, database + "-wal", database + "-shm", database + ".lock"}) {
            QString error;
            const QString was = kept(beside);
            QCOMPARE(run({"print-pdf", database, "3", beside}, &error), 1);
            QCOMPARE(kept(beside), was);
        }
        // A new PDF.
        const QString fresh = places.filePath("处方.pdf");
        QString error;
        QCOMPARE(run({"print-pdf", database, "3", fresh}, &error), 0);
        QCOMPARE(modeOf(fresh), mode_t(0600));
        ::umask(savedMask);
    }
};

QTEST_MAIN(TestOddLocationStart)
#include "OddLocationStartTest.moc"
