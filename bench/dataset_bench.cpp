// Loads and sorts 200 000 rows through our layer and against SQLite alone.
//
//   dataset_bench [DB_PATH] [--mode all|lines|history|sort]
//
//   lines    200 000 prescription lines through DataSet::open and through a
//            bare sqlite3_step loop over the same columns
//   history  the history query's base statement over 200 000 prescriptions:
//            SQLite alone (step every row, read every column), DataSet::open
//            on the calling thread, and the QueryRunner path (the query in the
//            thread pool; the time the GUI thread spends adopting the rows
//            with DataSet::assign is printed apart)
//   sort     DataSet::sortBy on the 200 000 prescriptions by 姓名, ascending
//            and descending
// Times are the CPU time of the thread doing the work (the machine may be
// shared; wall-clock times would measure the other programs too), except the
// QueryRunner's run()-to-adopted time, which is wall-clock by nature.
// The database is generated on first use (default: dataset_bench.db in the
// current folder) and reused by later runs.

#include "clinic/db/ClinicSchema.h"
#include "platform/data/DataSet.h"
#include "platform/data/QueryRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sqlite3.h>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// CPU time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Measures the calling thread's CPU time like QElapsedTimer measures wall time.
class CpuTimer
{
public:
    void start() { m_start = threadCpuMs(); }
    void restart() { start(); }
    double ms() const { return threadCpuMs() - m_start; }

private:
    double m_start = 0;
};

constexpr int kLines = 200000;
constexpr int kPrescriptions = 200000;
constexpr int kRounds = 5;
const char* const kSelect = "select ID, 药方主表ID, 药品名, 规格, 单位, 数量, 备注, 单价, 小计 from 药方从表";
const char* const kHistorySql
    = "select 药方主表.*,(select 病历编号 from 病历表 where 病历表.ID=药方主表.病历ID) as 病历编号"
      " from 药方主表 where 1=1 and 单据号 is not null ";

QString randomName(QRandomGenerator& random)
{
    static const QString surnames = QStringLiteral(
        "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤");
    static const QString given = QStringLiteral(
        "伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂英华玉萍红娥玲芬燕彬鹏辉建国志文斌宇浩凯健俊帆帅旭宁龙林欣琳雪梅莉晨阳");
    QString name = surnames[random.bounded(int(surnames.size()))];
    const int length = random.bounded(3) == 0 ? 1 : 2;
    for (int i = 0; i < length; ++i)
        name += given[random.bounded(int(given.size()))];
    if (random.bounded(50) == 0)
        name = QStringLiteral("Li ") + name; // a few Latin names
    return name;
}

void generate(const QString& path)
{
    Database db = createClinicDatabase(path);
    Transaction transaction(db);
    Statement insert(db,
        "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量, 备注, 单价, 小计)"
        " values (?, ?, ?, ?, ?, ?, ?, ?)");
    const QStringList names = {"甘草", "麻黄", "桂枝", "白术", "人参", "当归", "川芎", "黄芪"};
    for (int i = 0; i < kLines; ++i) {
        insert.reset();
        insert.bind({QString::number(i / 8 + 1), names[i % names.size()], QStringLiteral("10g"), QStringLiteral("克"),
            9.5 + (i % 7), i % 5 ? QString() : QStringLiteral("先煎"), 0.35 + (i % 11) * 0.1,
            (9.5 + (i % 7)) * (0.35 + (i % 11) * 0.1)});
        insert.step();
    }
    QRandomGenerator random(20261212);
    Statement record(db, "insert into 病历表 (病历编号, 姓名, 性别, 年龄) values (?, ?, ?, ?)");
    constexpr int kRecords = 20000;
    for (int i = 0; i < kRecords; ++i) {
        record.reset();
        record.bind({QStringLiteral("T2016%1").arg(i, 9, 10, QLatin1Char('0')), randomName(random),
            i % 2 ? QStringLiteral("男") : QStringLiteral("女"), QString::number(20 + i % 60)});
        record.step();
    }
    Statement head(db,
        "insert into 药方主表 (单据号, 病历ID, 姓名, 性别, 年龄, 日期, 医师, 医嘱, 用法用量, 剂数,"
        " 扣减库存次数, 挂号费, 其它费, 处方金额, 处方总金额) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < kPrescriptions; ++i) {
        head.reset();
        const int day = i / 55;
        head.bind({QStringLiteral("C2016%1").arg(i, 9, 10, QLatin1Char('0')), random.bounded(kRecords + 1),
            randomName(random), i % 2 ? QStringLiteral("男") : QStringLiteral("女"), QString::number(20 + i % 60),
            QStringLiteral("%1-%2-%3 09:30")
                .arg(2016 + day / 365)
                .arg(1 + day % 365 / 31, 2, 10, QLatin1Char('0'))
                .arg(1 + day % 28, 2, 10, QLatin1Char('0')),
            QStringLiteral("ADMIN"), QStringLiteral("忌辛辣"), QStringLiteral("水煎服，日一剂"), 7, 1, 5.0, 0.0,
            86.5 + i % 40, 91.5 + i % 40});
        head.step();
    }
    transaction.commit();
}

// The plain loop: step, read every column into the same kinds of values a
// program would keep (texts as QString, numbers as numbers).
struct BareLine
{
    qint64 id;
    QString head, name, spec, unit, note;
    double quantity, price, amount;
};

double loadBareLines(Database& db, qint64* checksum)
{
    CpuTimer timer;
    timer.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.handle(), kSelect, -1, &st, nullptr);
    std::vector<BareLine> lines;
    auto text = [st](int i) {
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        lines.push_back({sqlite3_column_int64(st, 0), text(1), text(2), text(3), text(4), text(6),
            sqlite3_column_double(st, 5), sqlite3_column_double(st, 7), sqlite3_column_double(st, 8)});
    }
    sqlite3_finalize(st);
    *checksum = qint64(lines.size());
    return timer.ms();
}

// SQLite alone on the history query: every row stepped, every column read.
double stepHistoryBare(Database& db, qint64* checksum)
{
    CpuTimer timer;
    timer.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.handle(), kHistorySql, -1, &st, nullptr);
    qint64 rows = 0, bytes = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < n; ++i)
            bytes += sqlite3_column_type(st, i) == SQLITE_TEXT ? sqlite3_column_bytes(st, i) : 8;
    }
    sqlite3_finalize(st);
    *checksum = rows + (bytes & 1);
    return timer.ms();
}

double timeOpen(Database& db, const char* sql, qint64* checksum)
{
    CpuTimer timer;
    timer.start();
    DataSet rows;
    rows.open(db, QString::fromUtf8(sql));
    *checksum = rows.rowCount();
    return timer.ms();
}

struct RunnerTimes
{
    double total = 0;  // run() until the rows are adopted
    double worker = 0; // open + step in the thread pool
    double adopt = 0;  // DataSet::assign on the calling (GUI) thread
};

RunnerTimes timeRunner(const QString& path, qint64* checksum)
{
    RunnerTimes t;
    QElapsedTimer timer;
    timer.start();
    QueryRunner runner;
    DataSet rows;
    QEventLoop loop;
    QObject::connect(&runner, &QueryRunner::finished, [&](QueryRunner::Result& r) {
        CpuTimer adopt;
        adopt.start();
        rows.assign(std::move(r.rows), r.sql);
        t.adopt = adopt.ms();
        t.worker = double(r.elapsedMs);
        loop.quit();
    });
    runner.run(path, QString::fromUtf8(kHistorySql));
    loop.exec();
    t.total = timer.nsecsElapsed() / 1e6;
    *checksum = rows.rowCount();
    return t;
}

} // namespace

int main(int argc, char* argv[])
{
    PrepareMemoryForQueryResults(); // as Mazurel's main does
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString mode = QStringLiteral("all");
    const int modeAt = int(args.indexOf(QStringLiteral("--mode")));
    if (modeAt >= 0 && modeAt + 1 < args.size()) {
        mode = args[modeAt + 1];
        args.remove(modeAt, 2);
    }
    const bool all = mode == QLatin1String("all");
    const QString path = args.value(0, QStringLiteral("dataset_bench.db"));
    try {
        if (!QFileInfo::exists(path)) {
            std::printf("generating %d lines and %d prescriptions in %s\n", kLines, kPrescriptions, qPrintable(path));
            generate(path);
        }
        Database db = openClinicDatabase(path);
        qint64 rows = 0;
        if (all || mode == QLatin1String("lines")) {
            loadBareLines(db, &rows); // warm the page cache once
            double bare = 0, dataSet = 0;
            for (int i = 0; i < kRounds; ++i) {
                bare += loadBareLines(db, &rows);
                dataSet += timeOpen(db, kSelect, &rows);
            }
            std::printf("lines: %lld rows\n", rows);
            std::printf("  bare sqlite3_step loop:  %7.1f ms per load\n", bare / kRounds);
            std::printf(
                "  DataSet::open:           %7.1f ms per load (ratio %.2f)\n", dataSet / kRounds, dataSet / bare);
        }
        if (all || mode == QLatin1String("history")) {
            stepHistoryBare(db, &rows);
            double bare = 0, open = 0;
            RunnerTimes runner;
            for (int i = 0; i < kRounds; ++i) {
                bare += stepHistoryBare(db, &rows);
                open += timeOpen(db, kHistorySql, &rows);
                const RunnerTimes t = timeRunner(path, &rows);
                runner.total += t.total;
                runner.worker += t.worker;
                runner.adopt += t.adopt;
            }
            std::printf("history query: %lld rows\n", rows);
            std::printf("  SQLite alone (step, read columns):  %7.1f ms\n", bare / kRounds);
            std::printf("  DataSet::open on the GUI thread:    %7.1f ms\n", open / kRounds);
            std::printf("  QueryRunner, run() to rows adopted: %7.1f ms (worker %.1f ms)\n", runner.total / kRounds,
                runner.worker / kRounds);
            std::printf("  of which on the GUI thread (assign): %6.1f ms\n", runner.adopt / kRounds);
        }
        if (all || mode == QLatin1String("sort")) {
            DataSet history;
            history.open(db, QString::fromUtf8(kHistorySql));
            double ascending = 0, descending = 0;
            for (int i = 0; i < kRounds; ++i) {
                CpuTimer timer;
                timer.start();
                history.sortBy(QStringLiteral("姓名"), true);
                ascending += timer.ms();
                timer.restart();
                history.sortBy(QStringLiteral("姓名"), false);
                descending += timer.ms();
            }
            std::printf("sort %d rows by 姓名: ascending %.1f ms, descending %.1f ms\n", history.rowCount(),
                ascending / kRounds, descending / kRounds);
            std::printf("  first: %s, last: %s\n",
                qPrintable(history.valueAt(history.rowCount() - 1, "姓名").toString()),
                qPrintable(history.valueAt(0, "姓名").toString()));
        }
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.displayText()));
        return 1;
    }
    return 0;
}
