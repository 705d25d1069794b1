// tamsor-cli: loads one movement-and-qi year from Tamsor.db and prints what
// the calculator's main window and whole-year analysis would show.
#include "calculator/cli/CliReport.h"
#include "calculator/core/CalendarError.h"
#include "calculator/core/TamsorDatabase.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

// The exit statuses that the usage text lists: 2 for any argument fault, 1 when the year cannot be
// loaded, 0 on success.
constexpr int kUsageError = 2;
constexpr int kLoadError = 1;

QString usage()
{
    return QStringLiteral("用法：tamsor-cli [--db 文件] 年份 [日期]\n"
                          "\n"
                          "从当前文件夹的 Tamsor.db（或 --db 指定的文件）载入一个运气年（%1 至 %2 年），\n"
                          "像计算器一样重写它的公历行，然后打印这一年的概要（干支、岁运、司天、在泉）、\n"
                          "五运和六气的公历行以及全年运气分析。\n"
                          "\n"
                          "日期写作 年-月-日，可以带 时:分（如 2013-6-1 或 2013-06-01 08:30），\n"
                          "同时打印包含这一时刻的运和气。\n"
                          "\n"
                          "退出状态：0 成功，1 这一年无法载入，2 用法错误。\n")
        .arg(kFirstYear)
        .arg(kLastYear);
}

std::optional<QDateTime> parseInstant(const QString& text)
{
    // simplified trims the text and collapses inner runs of spaces, so "2013-6-1   8:30" still
    // matches "yyyy-M-d H:mm"; "M" and "d" take one or two digits, so "2013-06-01" matches too.
    const QString trimmed = text.simplified();
    for (const char* format : {"yyyy-M-d", "yyyy-M-d H:mm", "yyyy-M-d H:mm:ss"}) {
        const QDateTime t = QDateTime::fromString(trimmed, QLatin1String(format));
        if (t.isValid())
            return t;
        // A text that QDateTime rejects for a format is tried again as a bare date, and that date
        // is then taken at 00:00.
        const QDate d = QDate::fromString(trimmed, QLatin1String(format));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    // The program's own name is dropped, so only user arguments are scanned.
    QStringList args = app.arguments().mid(1);
    // With no --db, the file is looked up in the current folder.
    QString dbPath = QString::fromLatin1(kTamsorDatabaseFile);
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Help is answered as soon as it is reached; an unknown option or a bare --db placed
        // before it returns its error first.
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            out << usage();
            return 0;
        }
        if (arg == QLatin1String("--db")) {
            if (i + 1 >= args.size()) {
                err << QStringLiteral("tamsor-cli：--db 后面要写数据库文件的路径\n\n") << usage();
                return kUsageError;
            }
            dbPath = args[++i];
        } else if (arg.startsWith(QLatin1String("--db="))) {
            // Drops the five characters of "--db="; "--db=" with nothing after it leaves an empty
            // path.
            dbPath = arg.mid(5);
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            err << QStringLiteral("tamsor-cli：没有 %1 这个选项\n\n").arg(arg) << usage();
            return kUsageError;
        } else {
            positional << arg;
        }
    }
    if (positional.isEmpty() || positional.size() > 2) {
        err << usage();
        return kUsageError;
    }

    bool isNumber = false;
    const int year = positional[0].toInt(&isNumber);
    // The year is checked against the offered range before the database is opened, so no calendar
    // row outside that range is ever read.
    if (!isNumber || year < kFirstYear || year > kLastYear) {
        err << QStringLiteral("tamsor-cli：年份“%1”不对，要写 %2 至 %3 之间的整数\n")
                   .arg(positional[0], QString::number(kFirstYear), QString::number(kLastYear));
        return kUsageError;
    }
    std::optional<QDateTime> now;
    if (positional.size() == 2) {
        now = parseInstant(positional[1]);
        if (!now) {
            err << QStringLiteral("tamsor-cli：日期“%1”不对，要写作 年-月-日，如 2013-6-1\n").arg(positional[1]);
            return kUsageError;
        }
    }

    // CalendarError comes from a missing calendar row and DatabaseError from the engine; both end
    // with exit status 1, and any other exception is not caught here.
    try {
        Database db = OpenTamsorDatabase(dbPath);
        out << YearReport(db, year, now);
        out.flush();
        return 0;
    } catch (const CalendarError& e) {
        err << QStringLiteral("tamsor-cli：") << e.message() << '\n';
    } catch (const DatabaseError& e) {
        err << QStringLiteral("tamsor-cli：") << e.message() << '\n';
    }
    return kLoadError;
}
