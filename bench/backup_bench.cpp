// Backup and restore of a large clinic database (a program, run by hand).
//
//   backup_bench [DB]
//
// With DB (for example the ten-year demo database of mazurel-admin demo-db)
// it works on a copy of it; without, it first generates a database of about
// 200 MB in a temporary folder: 110 000 prescriptions of ten lines, 3 000
// drugs and 30 000 medical records. It prints the time of the online copy,
// of the full and the quick check of the copy, of the whole verified backup (BackupDatabase,
// what the menu and mazurel-admin backup do) and of a restore.
#include "clinic/db/ClinicSchema.h"
#include "clinic/maintenance/BackupOps.h"
#include "platform/db/OnlineBackup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void generate(const QString& path)
{
    Database db = createClinicDatabase(path);
    db.execScript("PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL");
    Transaction transaction(db);
    for (int i = 0; i < 3000; ++i)
        db.execute(
            "insert into 药品表 (类别ID, 药品名, 规格, 单位, 库存量, 卖出单价, 说明) values ('1', ?, '10g', '克', ?, ?, ?)",
            {QStringLiteral("药品%1").arg(i), i % 500, 0.5 + i % 40, QStringLiteral("功效与主治，第%1号药").arg(i)});
    for (int i = 0; i < 30000; ++i)
        db.execute("insert into 病历表 (病历编号, 姓名, 首诊日期, 主诉, 诊断) values (?, ?, ?, ?, ?)",
            {QStringLiteral("T%1").arg(20160101000000LL + i), QStringLiteral("病人%1").arg(i),
                QStringLiteral("2016-01-01 09:00:00"), QStringLiteral("头痛发热，恶寒，无汗，脉浮紧。"),
                QStringLiteral("风寒感冒")});
    const QDate first(2016, 1, 1);
    for (int i = 0; i < 110000; ++i) {
        const QString date = first.addDays(i / 30).toString("yyyy-MM-dd") + " 10:00";
        db.execute(
            "insert into 药方主表 (单据号, 病历ID, 姓名, 日期, 医师, 医嘱, 用法用量, 剂数, 处方金额) values (?, ?, ?, ?, '管理员', '忌生冷油腻', '水煎服，日一剂，分两次温服', 7, 98.5)",
            {QStringLiteral("C%1").arg(20160101000000LL + i), 1 + i % 30000, QStringLiteral("病人%1").arg(i % 30000),
                date});
        const QString id = QString::number(db.lastInsertId());
        for (int k = 0; k < 10; ++k)
            db.execute(
                "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量, 备注, 单价, 小计) values (?, ?, '10g', '克', 10, '先煎', 0.5, 5)",
                {id, QStringLiteral("药品%1").arg((i * 7 + k) % 3000)});
    }
    transaction.commit();
    db.execScript("PRAGMA wal_checkpoint(TRUNCATE)");
}

double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString db = dir.filePath("OK.db");
    QElapsedTimer timer;
    timer.start();
    if (argc > 1) {
        if (!QFile::copy(QString::fromLocal8Bit(argv[1]), db)) {
            std::fprintf(stderr, "cannot copy %s\n", argv[1]);
            return 1;
        }
        std::printf("database: copy of %s\n", argv[1]);
    } else {
        generate(db);
        std::printf("database: generated in %.1f s\n", seconds(timer));
    }
    std::printf("size: %.1f MB\n", QFileInfo(db).size() / 1e6);

    // A few runs each; the file cache is warm after the first.
    for (int run = 1; run <= 3; ++run) {
        const QString copyPath = dir.filePath(QStringLiteral("copy%1.db").arg(run));
        timer.restart();
        {
            Database source = Database::open(db);
            Database copy = Database::create(copyPath);
            copyDatabaseOnline(source, copy);
        }
        const double copy = seconds(timer);
        timer.restart();
        const QStringList problems = clinic::CheckDatabaseFile(copyPath);
        const double check = seconds(timer);
        timer.restart();
        const QStringList quickProblems = clinic::CheckDatabaseFile(copyPath, IntegrityCheck::Quick);
        const double quick = seconds(timer);

        const QString backupPath = dir.filePath(QStringLiteral("backup%1.db").arg(run));
        timer.restart();
        const QString error = clinic::BackupDatabase(db, backupPath);
        const double backup = seconds(timer);

        timer.restart();
        const clinic::RestoreResult restored
            = clinic::RestoreDatabase(backupPath, db, QDateTime::currentDateTime().addSecs(run));
        const double restore = seconds(timer);
        QFile::remove(restored.keptAs);
        std::printf("run %d: online copy %.2f s, full check of the copy %.2f s%s, quick check %.2f s%s; "
                    "verified backup %.2f s%s; restore %.2f s%s\n",
            run, copy, check, problems.isEmpty() ? "" : " (PROBLEMS)", quick,
            quickProblems.isEmpty() ? "" : " (PROBLEMS)", backup, error.isEmpty() ? "" : " (FAILED)", restore,
            restored.error.isEmpty() ? "" : " (FAILED)");
        QFile::remove(copyPath);
        QFile::remove(backupPath);
    }
    return 0;
}
