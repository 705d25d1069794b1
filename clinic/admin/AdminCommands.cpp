/*
 * Runs the command-line administration of the clinic database. runAdminCommand picks a handler by
 * the first argument. Most handlers first check their argument count, printing kUsage and
 * returning 2 when it is wrong. Next they refuse locations that are not clinic files, or new names
 * already taken by non-files, and then do their work through the clinic libraries, writing results
 * to out and messages to err. Exit code 0 means success, 1 a reported failure and 2 a usage error.
 * Long copies, backups and restores report progress through ProgressLines, and restore and
 * hash-passwords ask for y or yes on in unless --yes is given.
 */
#include "clinic/admin/AdminCommands.h"

#include "clinic/admin/DemoDatabase.h"
#include "clinic/admin/SafetyCommands.h"
#include "clinic/admin/StockCommands.h"
#include "clinic/common/InputCode.h"
#include "clinic/common/PrivateFiles.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/ParentRows.h"
#include "clinic/maintenance/BackupOps.h"
#include "clinic/maintenance/DatabaseUseLock.h"
#include "clinic/maintenance/PlainPasswordCopies.h"
#include "clinic/queries/QueryBuilders.h"
#include "clinic/queries/QueryCsv.h"
#include "platform/data/QueryRunner.h"
#include "clinic/transfer/ClinicTransfer.h"
#include "clinic/users/AccountOps.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

// Runs work and returns its exit code; a DatabaseError or std::runtime_error has its message
// written to err and becomes 1, while any other exception passes through.
int reportingFailures(QTextStream& err, const std::function<int()>& work)
{
    try {
        return work();
    } catch (const DatabaseError& e) {
        err << e.message() << '\n';
    } catch (const std::runtime_error& e) {
        err << QString::fromUtf8(e.what()) << '\n';
    }
    return 1;
}

namespace {

// Written whole to err on every argument error and for an unknown command.
const char* const kUsage
    = "用法：\n"
      "  mazurel-admin init-db PATH          新建诊所数据库（已有文件不会被覆盖）\n"
      "                                      PATH、DB 可以是文件，也可以是服务器上的数据库\n"
      "                                      （postgresql://用户@主机:端口/库名，服务器上的库须已建好并且是空的）\n"
      "  mazurel-admin check-db PATH         检查数据库的完整性和表结构\n"
      "  mazurel-admin copy-db FROM TO       把整个诊所数据库复制到空的目标（还不存在的文件，或服务器上没有诊所数据表的库），\n"
      "                                      复制后逐表核对行数和校验值；失败时目标不留下任何数据\n"
      "  mazurel-admin backup DB DEST        在线备份数据库（Mazurel 运行时也可以）；服务器上的库备份为普通的 OK.db 文件\n"
      "  mazurel-admin restore BACKUP DB [--yes]\n"
      "                                      检查备份并用它替换数据库；原数据库保存为 DB.恢复前-时间，\n"
      "                                      服务器上的库保存为备份文件旁的 库名.恢复前-时间.db\n"
      "  mazurel-admin input-code [TEXT...]  输出每个文本的输入码；没有参数时逐行读标准输入\n"
      "  mazurel-admin demo-db PATH [--scale small|ten-years] [--seed N]\n"
      "                                      新建填有演示数据的数据库（已有文件不会被覆盖）\n"
      "  mazurel-admin print-pdf DB ID OUT.pdf  把一张历史药方（药方主表 ID）的打印页写成 A5 的 PDF\n"
      "  mazurel-admin query KIND DB [名称=值 ...]\n"
      "                                      按查询窗口的条件查询并以 CSV 输出；KIND 为 drugs、templates、\n"
      "                                      history、usage、records、ledger（库存流水）或 receipts（进货），名称为条件行的标签（如 开方日期起=2024-01-01）\n"
      "  mazurel-admin check-templates DB [--pregnant]\n"
      "                                      检查药方库每个药方的十八反、十九畏（--pregnant 时也查妊娠禁忌），\n"
      "                                      每个冲突、每个读不出的药品项输出一行：药方ID、药方名、两个药名、组别（以制表符分隔）\n"
      "  mazurel-admin check-doses DB        检查药方库每个药方中有毒药的用量，每个超量、毒性药品、无法核对、\n"
      "                                      读不出的药品项输出一行：药方ID、药方名、药名、用量和单位、药典用量或类别\n"
      "                                      （以制表符分隔；只读）\n"
      "  mazurel-admin check-lines DB [--pregnant] [FILE]\n"
      "                                      逐行读处方（每行一张，写法如“附子（炮）9g，干姜6g”），输出每个配伍禁忌、\n"
      "                                      用量、无法核对和（--pregnant 时）妊娠禁忌：行号、类别、药名、用量、说明\n"
      "  mazurel-admin check-names DB        列出药品表和药方库中含规则药名、却不在药名对照和本院药名中的写法\n"
      "  mazurel-admin hash-passwords DB [--yes]\n"
      "                                      把仍以明文保存的密码都换成散列值，并清空设置表中的默认密码；\n"
      "                                      备份和恢复前保留的副本中仍有明文密码时列出它们，确认后一并改写\n"
      "  mazurel-admin set-password DB USER  为登陆名 USER 设置新密码（从终端输入两次，不显示）\n"
      "  mazurel-admin check-stock DB        核对每种药品的库存流水合计与库存量，输出不符的药品（只读）\n"
      "  mazurel-admin receive DB FILE.csv [--supplier 供应商] [--date yyyy-mm-dd] [--note 送货单号] [--again]\n"
      "                                      把供应商的送货清单（CSV：药品名,规格,单位,数量,进价,批号,有效期）整单入库\n";

// A location a command reads or works on as a clinic database that is no
// clinic file (a folder, a device, a FIFO, a link to one, an empty, text or
// foreign file): its one sentence is written and true returned, before
// anything is opened, made or changed. allowIncomplete lets a file that
// lacks some of the clinic's tables through, for the check that lists them.
bool refusedAsClinic(const QString& location, QTextStream& err, bool allowIncomplete = false)
{
    const QString problem = notAClinicFileText(location, allowIncomplete);
    // notAClinicFileText gives an empty text for a location that may be used as a clinic database.
    if (problem.isEmpty())
        return false;
    err << problem << '\n';
    return true;
}

// A new file's name (a copy's, a backup's) that something other than a
// regular file already has: a folder, a device, a FIFO, a link (a dangling
// one included, which would make the file elsewhere).
bool refusedAsNewFile(const QString& path, QTextStream& err)
{
    // A server location or an unused name is never refused here; only a name already taken is
    // examined.
    if (Database::isServerLocation(path) || !nameTaken(path))
        return false;
    const QString notAFile = notAFileText(path, QStringLiteral("可以写入的文件"));
    if (notAFile.isEmpty())
        return false; // a regular file: the command's own rule for an existing one
    err << notAFile << '\n';
    return true;
}

int initDb(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 2) {
        err << kUsage;
        return 2;
    }
    try {
        // HashPlainPasswords runs right after creation and before the success line; its failure is
        // the runtime_error case below.
        Database db = createClinicDatabase(args[1]);
        clinic::HashPlainPasswords(db);
    } catch (const DatabaseError& e) {
        err << e.message() << '\n';
        return 1;
    } catch (const std::runtime_error& e) {
        // The hashing library failed: the new file would hold the first
        // password as text, so it is not kept. A server's database is not
        // ours to drop: the message says to empty it.
        if (Database::isServerLocation(args[1])) {
            err << QString::fromUtf8(e.what()) << '\n'
                << "服务器上的数据库里第一个密码仍是明文，请删除这个数据库后重建：" << args[1] << '\n';
            return 1;
        }
        // Besides the file, its -wal and -shm side files are removed, so nothing of the failed
        // database is left beside the path.
        QFile::remove(args[1]);
        for (const char* suffix : {"-wal", "-shm"})
            QFile::remove(args[1] + QString::fromUtf8(suffix));
        err << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    out << "已新建数据库：" << args[1] << '\n';
    return 0;
}

int checkDb(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 2) {
        err << kUsage;
        return 2;
    }
    // allowIncomplete is true so that a file lacking tables reaches checkClinicDatabase, which
    // names them.
    if (refusedAsClinic(args[1], err, true))
        return 1;
    return reportingFailures(err, [&] {
        // Only reads: works on a read-only file and changes nothing.
        Database db = Database::openReadOnly(args[1]);
        const QStringList problems = checkClinicDatabase(db);
        for (const QString& problem : problems)
            out << problem << '\n';
        // Schema problems end the check with 1; orphan rows are looked for only in a file whose
        // schema passed.
        if (!problems.isEmpty())
            return 1;
        // Rows whose parent another program deleted while they were typed
        // (older versions saved them without looking).
        const QStringList orphans = findOrphanRows(db);
        if (!orphans.isEmpty()) {
            out << "以下数据的上级记录已不存在：\n";
            for (const QString& orphan : orphans)
                out << "  " << orphan << '\n';
            return 1;
        }
        out << "数据库正常：" << args[1] << '\n';
        return 0;
    });
}

// Writes where a long copy stands to err, at most about once a second.
class ProgressLines
{
public:
    explicit ProgressLines(QTextStream& err)
        : m_err(err)
    {
        m_timer.start();
    }
    bool show(const QString& what, qint64 done, qint64 total)
    {
        const QString line = QStringLiteral("%1 %2/%3 行").arg(what).arg(done).arg(total);
        // A line is skipped when total is 0, when it repeats the last one written, or when under a
        // second has passed and the work is unfinished. For example, 400/1000 at 0.3 s is skipped,
        // while 1000/1000 at 0.5 s is written. show always returns true.
        if (total == 0 || line == m_last || (m_timer.elapsed() < 1000 && done < total))
            return true;
        m_timer.restart();
        m_last = line;
        m_err << line << '\n' << Qt::flush;
        return true;
    }

private:
    QTextStream& m_err;
    QElapsedTimer m_timer;
    QString m_last;
};

QString secondsText(const QElapsedTimer& timer)
{
    // Milliseconds become seconds with two decimals: 1234 ms gives "（1.23 秒）".
    return QStringLiteral("（%1 秒）").arg(timer.elapsed() / 1000.0, 0, 'f', 2);
}

int copyDb(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 3) {
        err << kUsage;
        return 2;
    }
    // The source is checked first and || stops at the first refusal, so only one message is
    // written.
    if (refusedAsClinic(args[1], err) || refusedAsNewFile(args[2], err))
        return 1;
    QElapsedTimer timer;
    timer.start();
    ProgressLines lines(err);
    const clinic::TransferResult result = clinic::CopyClinic(args[1], args[2], [&](const clinic::TransferStep& step) {
        // Each step reports the rows of the table being copied, so the progress line names that
        // table.
        return lines.show(QStringLiteral("复制 %1").arg(step.table), step.tableRows, step.tableTotal);
    });
    if (!result.ok()) {
        err << result.error << '\n';
        return 1;
    }
    // The per-table comparison of source and target is printed before the closing line.
    out << "已核对（来源与目标相同）：\n" << clinic::comparisonLines(result.tables);
    out << "已复制到：" << args[2] << secondsText(timer) << '\n';
    return 0;
}

int backup(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 3) {
        err << kUsage;
        return 2;
    }
    if (refusedAsClinic(args[1], err) || refusedAsNewFile(args[2], err))
        return 1;
    // refusedAsNewFile lets an existing regular file through; this command's own rule then refuses
    // it, so no backup overwrites anything.
    if (QFileInfo::exists(args[2])) {
        err << "目标文件已存在，不会覆盖：" << args[2] << '\n';
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    ProgressLines lines(err);
    const bool server = Database::isServerLocation(args[1]);
    const QString error = clinic::BackupDatabase(args[1], args[2], [&](qint64 done, qint64 total) {
        // A server database's progress is counted without a unit, while a file's is labelled as
        // pages.
        return lines.show(server ? QStringLiteral("备份") : QStringLiteral("备份（页）"), done, total);
    });
    if (!error.isEmpty()) {
        err << error << '\n';
        return 1;
    }
    out << "已备份到：" << args[2] << secondsText(timer) << '\n';
    return 0;
}

int restore(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err)
{
    // --yes may stand anywhere among the arguments; it is removed before the two paths are
    // counted.
    const bool yes = args.contains(QStringLiteral("--yes"));
    QStringList paths = args.mid(1);
    paths.removeAll(QStringLiteral("--yes"));
    if (paths.size() != 2) {
        err << kUsage;
        return 2;
    }
    const QString backupPath = paths[0];
    const QString databasePath = paths[1];
    // The backup and the target are inspected before anything is locked or changed; a target
    // problem is reported apart from the problems found in the backup.
    const clinic::RestorePreview preview = clinic::InspectRestore(backupPath, databasePath);
    if (!preview.targetProblem.isEmpty()) {
        err << preview.targetProblem << "\n没有恢复，什么都没有改动。\n";
        return 1;
    }
    if (!preview.problems.isEmpty()) {
        err << "备份文件不可用，数据库没有改动：\n" << preview.problems.join(QLatin1Char('\n')) << '\n';
        return 1;
    }
    // Held until the end, so that no Mazurel starts on the file meanwhile.
    DatabaseUseLock lock(databasePath);
    // When locking fails, the lock's own error text is preferred; without one, the message names
    // the other users of the database.
    if (!lock.lockExclusive()) {
        err << (lock.errorText().isEmpty() ? clinic::databaseInUseText(databasePath, lock.otherUsers())
                                           : lock.errorText())
            << '\n';
        return 1;
    }
    // The comparison is printed before the question, so it can be read before answering.
    out << "备份文件：" << backupPath << '\n'
        << "数据库：" << databasePath << "\n\n"
        << clinic::comparisonText(preview);
    if (!yes) {
        out << "\n用备份替换当前数据库？输入 y 确认：" << Qt::flush;
        const QString answer = in.readLine().trimmed();
        // Only y or yes, in any case, goes on; anything else, including an empty line at end of
        // input, cancels with 1.
        if (answer.compare(QLatin1String("y"), Qt::CaseInsensitive) != 0
            && answer.compare(QLatin1String("yes"), Qt::CaseInsensitive) != 0) {
            out << "已取消，数据库没有改动。\n";
            return 1;
        }
    }
    QElapsedTimer timer;
    timer.start();
    ProgressLines lines(err);
    // The current time is handed in for the name under which the old database is kept.
    const clinic::RestoreResult result = clinic::RestoreDatabase(backupPath, databasePath, QDateTime::currentDateTime(),
        [&](qint64 done, qint64 total) { return lines.show(QStringLiteral("恢复"), done, total); });
    if (!result.error.isEmpty()) {
        err << result.error << '\n';
        return 1;
    }
    out << "已恢复" << secondsText(timer) << "。原数据库保存为：" << result.keptAs << '\n';
    return 0;
}

int inputCode(const QStringList& args, QTextStream& in, QTextStream& out)
{
    // With texts on the command line, each gets one output line and standard input is not read;
    // otherwise every input line gets one output line until the input ends.
    if (args.size() > 1) {
        for (qsizetype i = 1; i < args.size(); ++i)
            out << InputCodeOf(args[i]) << '\n';
        return 0;
    }
    QString line;
    while (in.readLineInto(&line))
        out << InputCodeOf(line) << '\n';
    return 0;
}

int demoDb(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QString path;
    QString scaleName = QStringLiteral("small");
    quint64 seed = 1;
    // --scale and --seed take the next argument, and the first other argument not starting with --
    // is the path. Anything more, or an option with no value after it, prints the usage: "demo-db
    // a.db b.db" and "demo-db a.db --seed" both return 2.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--scale") && i + 1 < args.size()) {
            scaleName = args[++i];
        } else if (arg == QLatin1String("--seed") && i + 1 < args.size()) {
            bool ok = false;
            seed = args[++i].toULongLong(&ok);
            // A seed that does not parse as an unsigned number returns 2 with its own message
            // rather than the usage.
            if (!ok) {
                err << "种子必须是非负整数：" << args[i] << '\n';
                return 2;
            }
        } else if (path.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
            path = arg;
        } else {
            err << kUsage;
            return 2;
        }
    }
    // An unknown scale name gives no DemoScale and so the usage.
    const std::optional<DemoScale> scale = DemoScaleNamed(scaleName);
    if (path.isEmpty() || !scale) {
        err << kUsage;
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    try {
        const DemoSummary s = CreateDemoDatabase(path, *scale, seed);
        out << "已新建演示数据库：" << path << '\n'
            << "药品 " << s.drugs << " 种，药方库模板 " << s.templates << " 个，病历 " << s.records << " 份，处方 "
            << s.prescriptions << " 张（" << s.lines << " 行），用时 "
            << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " 秒\n";
    } catch (const DatabaseError& e) {
        err << e.message() << '\n';
        return 1;
    } catch (const std::runtime_error& e) {
        err << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    return 0;
}

int queryCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // args.value(1) gives an empty text when no kind is given, so the lookup fails and the usage
    // is printed instead of reading past the end.
    const QueryKind* kind = QueryKindNamed(args.value(1));
    if (args.size() < 3 || !kind) {
        err << kUsage;
        return 2;
    }
    QueryCriteria criteria;
    for (qsizetype i = 3; i < args.size(); ++i) {
        // eq is -1 when there is no '=', and left(-1) then returns the whole argument; eq <= 0
        // refuses that case and an empty label. For example, "开方日期起=2024-01-01" gives eq 5, label
        // 开方日期起 and value 2024-01-01.
        const qsizetype eq = args[i].indexOf(QLatin1Char('='));
        const QString label = args[i].left(eq);
        const bool known = std::any_of(
            kind->rows.cbegin(), kind->rows.cend(), [&](const CriterionRow& row) { return row.label == label; });
        if (eq <= 0 || !known) {
            QStringList labels;
            for (const CriterionRow& row : kind->rows)
                labels << row.label;
            err << "未知的查询条件：" << args[i] << "\n可用的条件：" << labels.join(QStringLiteral("、")) << '\n';
            return 2;
        }
        criteria.insert(label, args[i].mid(eq + 1));
    }
    // The criteria are checked before the location, so a mistyped label returns 2 without the file
    // being looked at.
    if (refusedAsClinic(args[2], err))
        return 1;
    const PreparedQuery prepared = PrepareQuery(*kind, criteria);
    if (!prepared.message.isEmpty()) {
        err << prepared.message << '\n';
        return 1;
    }
    // A file no Mazurel has opened since the schema grew (the record of
    // converted templates the template search reads) is brought up to date
    // first, as Mazurel does when it opens it; a file that cannot be written
    // is searched as it is.
    try {
        openClinicDatabase(args[2]);
    } catch (const DatabaseError&) {
        // The search below reports what is wrong with the file.
    }
    // The same path as the query windows: a read-only connection of its own.
    const QueryRunner::Result result = QueryRunner::execute(args[2], prepared.sql, {}, nullptr);
    if (!result.ok) {
        err << result.error << '\n';
        return 1;
    }
    // Only the rows go to out, as CSV; every error goes to err.
    WriteCsvRows(out, result.rows);
    return 0;
}

int hashPasswords(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err)
{
    const bool yes = args.contains(QStringLiteral("--yes"));
    QStringList paths = args.mid(1);
    paths.removeAll(QStringLiteral("--yes"));
    if (paths.size() != 1) {
        err << kUsage;
        return 2;
    }
    const QString location = paths[0];
    if (refusedAsClinic(location, err))
        return 1;
    return reportingFailures(err, [&] {
        {
            Database db = openClinicDatabase(location);
            const int hashed = clinic::HashPlainPasswords(db);
            out << "已把 " << hashed << " 个明文密码换成散列值：" << location << '\n';
        }
        // The older copies still hold what was hashed here.
        const QStringList copies = clinic::copiesWithPlainPasswords(location);
        // With no copies holding plain passwords, there is nothing to ask and the command
        // succeeds.
        if (copies.isEmpty())
            return 0;
        out << "以下备份和恢复前保留的副本中仍有明文密码：\n";
        for (const QString& copy : copies)
            out << "  " << copy << '\n';
        if (!yes) {
            out << "把这些文件中的明文密码也换成散列值（并清除残留的旧内容）？输入 y 确认：" << Qt::flush;
            const QString answer = in.readLine().trimmed();
            if (answer.compare(QLatin1String("y"), Qt::CaseInsensitive) != 0
                && answer.compare(QLatin1String("yes"), Qt::CaseInsensitive) != 0) {
                out << "这些文件没有改动，其中仍有明文密码：请妥善保管，或删除不再需要的。\n";
                // Declining still returns 0, since the database itself was hashed.
                return 0;
            }
        }
        const clinic::RewrittenCopies done = clinic::rewriteCopiesWithPlainPasswords(copies);
        for (const QString& copy : done.rewritten)
            out << "已重写：" << copy << '\n';
        for (const QString& copy : done.readOnly)
            out << "只读，没有改写（其中仍有明文密码）：" << copy << '\n';
        for (const QString& failure : done.failed)
            err << "没能重写：" << failure << '\n';
        // Copies left alone because they are read-only are listed but do not make the exit code 1;
        // only failed rewrites do.
        return done.failed.isEmpty() ? 0 : 1;
    });
}

// Reads one line without showing it when the input is a terminal.
QString readSecretLine(QTextStream& in, QTextStream& out, const QString& prompt)
{
    out << prompt << Qt::flush;
    const auto* file = qobject_cast<QFile*>(in.device());
    // Echo is turned off only when the stream reads descriptor 0 and that is a terminal; piped or
    // file input is read as it comes.
    const bool terminal = file && file->handle() == STDIN_FILENO && ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios hidden = saved;
        // Only ECHO is cleared; TCSAFLUSH also discards input typed before the change.
        hidden.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    const QString line = in.readLine();
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The typed line is not shown, so neither is the end of it.
    out << '\n' << Qt::flush;
    return line;
}

int setPassword(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err)
{
    if (args.size() != 3) {
        err << kUsage;
        return 2;
    }
    // A missing local file gets its own message here rather than refusedAsClinic's.
    if (!Database::isServerLocation(args[1]) && !QFileInfo(args[1]).isFile() && !nameTaken(args[1])) {
        err << "数据库文件不存在：" << args[1] << '\n';
        return 1;
    }
    if (refusedAsClinic(args[1], err))
        return 1;
    const QString first = readSecretLine(in, out, QStringLiteral("%1 的新密码：").arg(args[2]));
    const QString second = readSecretLine(in, out, QStringLiteral("再输入一次新密码："));
    // readLine gives a null text only at end of input; an empty line is not null and is passed on.
    if (first.isNull()) {
        err << "没有读到密码，密码没有改动。\n";
        return 1;
    }
    // Both entries must match exactly, and the database is opened only after they do.
    if (first != second) {
        err << clinic::passwordsDifferText() << '\n';
        return 1;
    }
    return reportingFailures(err, [&] {
        Database db = openClinicDatabase(args[1]);
        const QString error = clinic::SetPasswordOfLogin(db, args[2], first);
        if (!error.isEmpty()) {
            err << error << '\n';
            return 1;
        }
        out << "已为 " << args[2] << " 设置新密码。\n";
        return 0;
    });
}

} // namespace

int runAdminCommand(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err)
{
    // args.value(0) is empty when there are no arguments, which falls through to the usage and 2.
    const QString command = args.value(0);
    if (command == QLatin1String("init-db"))
        return initDb(args, out, err);
    if (command == QLatin1String("check-db"))
        return checkDb(args, out, err);
    if (command == QLatin1String("copy-db"))
        return copyDb(args, out, err);
    if (command == QLatin1String("backup"))
        return backup(args, out, err);
    if (command == QLatin1String("restore"))
        return restore(args, in, out, err);
    if (command == QLatin1String("input-code"))
        return inputCode(args, in, out);
    if (command == QLatin1String("demo-db"))
        return demoDb(args, out, err);
    if (command == QLatin1String("query"))
        return queryCommand(args, out, err);
    if (command == QLatin1String("check-templates"))
        return runCheckTemplates(args, out, err);
    if (command == QLatin1String("check-doses"))
        return runCheckDoses(args, out, err);
    if (command == QLatin1String("check-lines"))
        return runCheckLines(args, in, out, err);
    if (command == QLatin1String("check-names"))
        return runCheckNames(args, out, err);
    if (command == QLatin1String("hash-passwords"))
        return hashPasswords(args, in, out, err);
    if (command == QLatin1String("check-stock"))
        return runCheckStock(args, out, err);
    // The current date is read here, once, and passed down with the arguments.
    if (command == QLatin1String("receive"))
        return runReceive(args, QDate::currentDate(), out, err);
    if (command == QLatin1String("set-password"))
        return setPassword(args, in, out, err);
    err << kUsage;
    return 2;
}
