// The cost of confirming, before each transaction, that this process still
// holds its locks on a database file in write-ahead-log mode: short
// transactions and single reads on a copy of a large clinic file, with the
// confirmation on and off, in one run.
//
//   lock_check_bench FILE [ROUNDS]
#include "platform/db/Database.h"
#include "platform/db/FileLocks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

double microsecondsPerRound(Database& db, int rounds, bool write)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        if (write) {
            Transaction save(db);
            db.execute("update 设置表 set 诊所名称=诊所名称");
            save.commit();
        } else {
            db.scalar("select 诊所名称 from 设置表");
        }
    }
    return double(timer.nsecsElapsed()) / 1000.0 / rounds;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lock_check_bench FILE [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2000;
    Database db = Database::open(QString::fromLocal8Bit(argv[1]));
    db.useWriteAheadLog();
    for (bool write : {false, true}) {
        double on = 0, off = 0;
        // Alternating halves, so that the machine's drift falls on both.
        for (int pass = 0; pass < 4; ++pass) {
            sqlitelocks::setRecoveryEnabled(pass % 2 == 0);
            (pass % 2 == 0 ? on : off) += microsecondsPerRound(db, rounds, write) / 2;
        }
        std::printf("%-28s confirmed %8.1f us   unconfirmed %8.1f us   cost %6.1f us\n",
            write ? "transaction (update+commit)" : "single read", on, off, on - off);
    }
    return 0;
}
