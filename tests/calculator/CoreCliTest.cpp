// tamsor-cli as a user runs it: exit status and messages.
#include "CoreTestFixture.h"

#include "calculator/core/TamsorDatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct CliRun
{
    int exitCode;
    QString out;
    QString err;
};

// Starts the built CLI in the given folder and waits up to 30 seconds. A timeout or an abnormal
// exit becomes code -1, so assertions fail instead of reading a meaningless status. Both streams
// are decoded as UTF-8.
CliRun runCli(const QStringList& args, const QString& workingFolder)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.start(QStringLiteral(TAMSOR_CLI), args);
    if (!process.waitForFinished(30000))
        return {-1, {}, QStringLiteral("did not finish")};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// A Tamsor.db file with the fixture's rows and the solar terms of 2013
// only, so 2013 cannot be loaded without its next 大寒.
class CliTest : public testing::Test
{
protected:
    // Creates Tamsor.db in the temporary folder. Runs that omit --db then pick it up through the
    // working folder the helper sets.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Database db = MakeTamsorFixture(dir.filePath(QStringLiteral("Tamsor.db")));
        addCalendarYear(db, 2013, {20, 20, 21, 5, 22, 23, 23, 7, 22});
    }
    QTemporaryDir dir;
};

TEST_F(CliTest, WrongUsageShowsTheUsageAndExitsWithTwo)
{
    // Covers no arguments, years outside 1900 to 2100, a non-number, an impossible date, --db
    // without a file, an unknown option and one argument too many.
    const QList<QStringList> wrong{{}, {QStringLiteral("1899")}, {QStringLiteral("2101")}, {QStringLiteral("abc")},
        {QStringLiteral("2013"), QStringLiteral("2013-2-30")}, {QStringLiteral("--db")},
        {QStringLiteral("--frobnicate"), QStringLiteral("2013")},
        {QStringLiteral("2013"), QStringLiteral("2013-1-1"), QStringLiteral("x")}};
    for (const QStringList& args : wrong) {
        const CliRun run = runCli(args, dir.path());
        // Usage errors exit with 2, apart from the 1 the tests below expect when a well-formed
        // request fails.
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << args.join(' ').toStdString();
        // Every message is in Chinese, like the rest of the programs.
        EXPECT_TRUE(run.err.contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << run.err.toStdString();
    }
    // A bad year names the range the calculator serves.
    for (const char* year : {"1899", "2101", "abc", "%2"}) {
        // The input “%2” checks that the year is quoted literally in the message and not treated
        // as another placeholder.
        const CliRun run = runCli({QString::fromUtf8(year)}, dir.path());
        EXPECT_EQ(run.err,
            QStringLiteral("tamsor-cli：年份“%1”不对，要写 1900 至 2100 之间的整数\n").arg(QString::fromUtf8(year)));
    }
    // --help is not an error. It exits with 0 and writes the usage, synopsis line first, to
    // standard output.
    const CliRun help = runCli({QStringLiteral("--help")}, dir.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("用法：tamsor-cli [--db 文件] 年份 [日期]")))
        << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("1900 至 2100 年"))) << help.out.toStdString();
}

TEST_F(CliTest, MissingDatabaseFileIsAnErrorAndIsNotCreated)
{
    // The path lies in the temporary folder but is never created. The last check makes sure the
    // failed open leaves no empty database behind.
    const QString missing = dir.filePath(QStringLiteral("none.db"));
    const CliRun run = runCli({QStringLiteral("--db"), missing, QStringLiteral("2013")}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("none.db"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(CliTest, YearWithoutItsNextDahanFailsQuotingTheDate)
{
    // SetUp adds no 2014 row, so 2013 has no end date. The error quotes the day-0 text standing
    // for the missing row.
    const CliRun run = runCli({QStringLiteral("2013")}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("2014-1-0"))) << run.err.toStdString();
}

TEST_F(CliTest, LoadedYearIsPrintedFromTheDatabaseInTheWorkingFolder)
{
    // Adding 2014's solar terms supplies the next 大寒 that SetUp leaves out, so 2013 can now load.
    Database db = Database::open(dir.filePath(QStringLiteral("Tamsor.db")));
    addCalendarYear(db, 2014, {20, 21, 21, 6, 23, 23, 23, 7, 22});
    // The 二运 start is 春分 3-20 + 13 = 4-2, and the qi span runs from 3-20 to 5-21. So 2013-4-2
    // 00:00 falls in the first minute of 二运 and inside 气二, as the last asserted entry shows.
    const CliRun run = runCli({QStringLiteral("2013"), QStringLiteral("2013-4-2 00:00")}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    // At least eight entries are required because index 7 holds the entry that names the periods
    // of the chosen date.
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("2013癸巳年"));
    EXPECT_EQ(lines[1], QStringLiteral("岁运:")); // the fixture has no rows for 癸
    EXPECT_EQ(lines[6],
        QStringLiteral("六气 公历: 初气=2013-1-20  气二=2013-3-20  气三=2013-5-21  气四=2013-7-22  "
                       "气五=2013-9-23  终气=2013-11-22到2014-1-20"));
    EXPECT_EQ(lines[7], QStringLiteral("现在 2013-4-2: 五运 二运, 六气 气二"));
}

#ifdef TAMSOR_DB
// The first and last offered years, run on the database the build makes:
// their 公历 rows come from the solar terms of calendar.tsv (worked out by
// hand: 1900 大寒 1-20, 春分 3-21, 小满 5-21, 芒种 6-6, 大暑 7-23, 处暑 8-23,
// 秋分 9-23, 立冬 11-8, 小雪 11-23, 1901 大寒 1-21; 2100 大寒 1-20, 春分 3-20,
// 小满 5-21, 芒种 6-5, 大暑 7-23, 处暑 8-23, 秋分 9-23, 立冬 11-7, 小雪 11-22,
// 2101 大寒 1-20).
TEST(CliOnTheBuiltDatabase, FirstAndLastYearsPrintTheirGregorianRows)
{
    // QFile::copy carries the source's permissions over. Owner read and write are set so the CLI
    // can rewrite the copy's 公历 rows without touching the build output.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("Tamsor.db"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAMSOR_DB), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    const struct
    {
        const char* year;
        const char* title;
        const char* movements;
        const char* qi;
    } cases[] = {
        {"1900", "1900庚子年",
            "五运 公历: 初运=1900-1-20  二运=1900-4-3  三运=1900-6-16  四运=1900-8-30  终运=1900-11-12到1901-1-21",
            "六气 公历: 初气=1900-1-20  气二=1900-3-21  气三=1900-5-21  气四=1900-7-23  气五=1900-9-23  "
            "终气=1900-11-23到1901-1-21"},
        {"2100", "2100庚申年",
            "五运 公历: 初运=2100-1-20  二运=2100-4-2  三运=2100-6-15  四运=2100-8-30  终运=2100-11-11到2101-1-20",
            "六气 公历: 初气=2100-1-20  气二=2100-3-20  气三=2100-5-21  气四=2100-7-23  气五=2100-9-23  "
            "终气=2100-11-22到2101-1-20"},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli({QString::fromUtf8(c.year)}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << c.year << ": " << run.err.toStdString();
        const QStringList lines = run.out.split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 7) << c.year;
        EXPECT_EQ(lines[0], QString::fromUtf8(c.title));
        // Entries 1 to 3 each need a label before a colon at a position above 0. Entry 1 must also
        // have a value after its colon.
        for (int i = 1; i <= 3; ++i)
            EXPECT_GT(lines[i].indexOf(QLatin1Char(':')), 0) << lines[i].toStdString();
        EXPECT_FALSE(lines[1].endsWith(QLatin1Char(':'))) << c.year; // 岁运 found
        EXPECT_EQ(lines[5], QString::fromUtf8(c.movements));
        EXPECT_EQ(lines[6], QString::fromUtf8(c.qi));
    }
}
#endif

// A missing path must throw DatabaseError and leave no file behind. An existing file is opened
// with WAL journaling and synchronous set to 1.
TEST(OpenTamsorDatabase, OpensWithAWriteAheadLogAndNeverCreatesAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tamsor.db"));
    EXPECT_THROW(OpenTamsorDatabase(path), DatabaseError);
    EXPECT_FALSE(QFile::exists(path));

    // Database::create makes the file, and the table gives it content before the open under test.
    Database::create(path).execScript(QStringLiteral("create table t (x)"));
    Database db = OpenTamsorDatabase(path);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 1); // NORMAL
}

} // namespace
