#include "clinic/maintenance/DatabaseUseLock.h"

#include "clinic/transfer/ClinicTransfer.h"
#include "platform/db/Database.h"

#include <QUrl>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
DatabaseUseLock* g_programLock = nullptr;

// The condition "the session `pid` holds the use lock" (shared or
// exclusive). An advisory lock on a key below 2^32 shows as objid with
// classid 0.
QString holdsUseLock(const QString& pid)
{
    return QStringLiteral("exists (select 1 from pg_locks l where l.pid = %1 and l.locktype = 'advisory'"
                          " and l.granted and l.classid = 0 and l.objid = %2 and l.objsubid = 1"
                          " and l.database = (select oid from pg_database where datname = current_database()))")
        .arg(pid)
        .arg(DatabaseUseLock::kServerUseLockKey);
}

// How the program's connections name themselves (application_name begins
// with it): the clinic program's, not the tools'.
const QString kProgramSessions = QStringLiteral("Mazurel/%");

// A session as the refusal shows it: its address and its name for itself.
QString sessionText(const Row& row)
{
    return (row.text(QStringLiteral("地址")) + QLatin1Char(' ')
        + QUrl::fromPercentEncoding(row.text(QStringLiteral("程序")).toLatin1()))
        .trimmed();
}
} // namespace

DatabaseUseLock* DatabaseUseLock::heldByProgram()
{
    return g_programLock;
}

void DatabaseUseLock::setHeldByProgram(DatabaseUseLock* lock)
{
    g_programLock = lock;
    if (!lock) {
        Database::setSaveCheck({});
        return;
    }
    Database::setSaveCheck([](Database& db) {
        if (DatabaseUseLock* held = g_programLock; held && db.isServer() && db.location() == held->m_location)
            held->confirmBeforeSave();
    });
}

DatabaseUseLock::DatabaseUseLock(const QString& location)
    : m_location(location)
    , m_path(Database::isServerLocation(location) ? QString() : lockFilePath(location))
{ }

DatabaseUseLock::~DatabaseUseLock()
{
    if (g_programLock == this)
        setHeldByProgram(nullptr);
    unlock();
}

QString DatabaseUseLock::lockFilePath(const QString& databasePath)
{
    return databasePath + QStringLiteral(".lock");
}

bool DatabaseUseLock::connectServer()
{
    if (m_server)
        return true;
    try {
        m_server = std::make_unique<Database>(Database::open(m_location));
        // Its calls may go again after a lost connection: a new session
        // holds nothing, and taking the lock there is what is wanted.
        m_server->setRepeatable(true);
    } catch (const DatabaseError& e) {
        m_error = e.message();
        return false;
    }
    return true;
}

void DatabaseUseLock::readStamp()
{
    try {
        m_stamp = m_server->scalar(QStringLiteral("select 值 from 设置项表 where 名称 = ?"), {clinic::restoreStampSetting()})
                      .toString();
    } catch (const DatabaseError&) {
        m_stamp.clear(); // no clinic tables yet
    }
}

void DatabaseUseLock::confirmBeforeSave()
{
    if (!m_path.isEmpty() || m_mode == Mode::Exclusive)
        return;
    if (!connectServer())
        throw DatabaseError(m_error);
    // One round trip: the lock is held still, or taken again (a restarted
    // server or an ended session dropped it), and the restore stamp.
    const Row row = m_server
                        ->query(QStringLiteral("select case when %1 then true else pg_try_advisory_lock_shared(%2) end"
                                               " as 持有, (select 值 from 设置项表 where 名称 = ?) as 恢复")
                                    .arg(holdsUseLock(QStringLiteral("pg_backend_pid()")))
                                    .arg(kServerUseLockKey),
                            {clinic::restoreStampSetting()})
                        .firstOrEmpty();
    if (!row.boolean(QStringLiteral("持有")))
        throw DatabaseError(QStringLiteral("服务器上的诊所数据正在从备份恢复，这次没有保存（输入的内容还在）。\n"
                                           "请等恢复完成后关闭 Mazurel，再重新登录。"));
    m_mode = Mode::Shared;
    const QString stamp = row.text(QStringLiteral("恢复"));
    if (stamp != m_stamp)
        throw DatabaseError(QStringLiteral("服务器上的诊所数据在 %1 从备份恢复过（在本机登录之后），这次没有保存"
                                           "（输入的内容还在）。\n请关闭 Mazurel 后重新登录，再核对要保存的内容。")
                                .arg(stamp.left(19)));
}

QStringList DatabaseUseLock::mazurelSessionsWithoutLock()
{
    QStringList sessions;
    try {
        // Another running Mazurel's connections carry its name; a running
        // Mazurel whose lock the server dropped still has them. The server
        // shows another role's sessions without their type or address.
        const RowSet rows = m_server->query(
            QStringLiteral("select coalesce(host(a.client_addr), '本机') as 地址, a.application_name as 程序"
                           " from pg_stat_activity a where a.datname = current_database()"
                           " and coalesce(a.backend_type, 'client backend') = 'client backend' and a.application_name like ?"
                           " and a.application_name <> ? and a.pid <> pg_backend_pid() and not %1"
                           " order by a.backend_start")
                .arg(holdsUseLock(QStringLiteral("a.pid"))),
            {kProgramSessions, Database::serverApplicationName()});
        for (const Row& row : rows.rows)
            if (!sessions.contains(sessionText(row)))
                sessions << sessionText(row);
    } catch (const DatabaseError&) { }
    return sessions;
}

bool DatabaseUseLock::tryServerLock(const char* function)
{
    try {
        if (m_server->scalar(QStringLiteral("select %1(%2)").arg(QLatin1String(function)).arg(kServerUseLockKey))
                .toBool()) {
            m_error.clear();
            return true;
        }
    } catch (const DatabaseError& e) {
        m_error = e.message();
    }
    return false;
}

void DatabaseUseLock::serverUnlock(const char* function)
{
    try {
        m_server->scalar(QStringLiteral("select %1(%2)").arg(QLatin1String(function)).arg(kServerUseLockKey));
    } catch (const DatabaseError&) { }
}

QStringList DatabaseUseLock::otherUsers()
{
    if (m_path.size() > 0 || !connectServer())
        return {};
    QStringList users;
    try {
        const RowSet rows = m_server->query(
            QStringLiteral("select coalesce(host(a.client_addr), '本机') as 地址, coalesce(a.application_name, '') as 程序"
                           " from pg_stat_activity a where %1 and a.pid <> pg_backend_pid()"
                           " order by a.backend_start")
                .arg(holdsUseLock(QStringLiteral("a.pid"))));
        for (const Row& row : rows.rows)
            users << sessionText(row);
    } catch (const DatabaseError&) { }
    for (const QString& session : mazurelSessionsWithoutLock())
        if (!users.contains(session))
            users << session;
    return users;
}

bool DatabaseUseLock::openFile()
{
    if (m_fd >= 0)
        return true;
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_error = QStringLiteral("无法建立锁文件 %1：%2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool DatabaseUseLock::tryLock(int operation)
{
    while (::flock(m_fd, operation | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        m_error = errno == EWOULDBLOCK
            ? QString()
            : QStringLiteral("无法锁定 %1：%2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool DatabaseUseLock::lockShared(int waitMs)
{
    if (m_mode == Mode::Shared)
        return true;
    if (m_mode == Mode::Exclusive)
        return downgradeToShared();
    QElapsedTimer timer;
    timer.start();
    if (m_path.isEmpty()) {
        if (!connectServer())
            return false;
        while (!tryServerLock("pg_try_advisory_lock_shared")) {
            if (!m_error.isEmpty() || timer.elapsed() >= waitMs)
                return false;
            QThread::msleep(50);
        }
        m_mode = Mode::Shared;
        readStamp();
        return true;
    }
    if (!openFile())
        return false;
    while (!tryLock(LOCK_SH)) {
        if (!m_error.isEmpty() || timer.elapsed() >= waitMs)
            return false;
        QThread::msleep(50);
    }
    m_mode = Mode::Shared;
    return true;
}

bool DatabaseUseLock::lockExclusive()
{
    if (m_mode == Mode::Exclusive)
        return true;
    if (m_path.isEmpty()) {
        if (!connectServer() || !tryServerLock("pg_try_advisory_lock"))
            return false;
        // A Mazurel whose lock the server dropped (a restart, an ended
        // session) is still at work: the restore waits a moment for
        // sessions that are closing, then refuses.
        QElapsedTimer waited;
        waited.start();
        while (!mazurelSessionsWithoutLock().isEmpty()) {
            if (waited.elapsed() > 1000) {
                serverUnlock("pg_advisory_unlock");
                m_error.clear();
                return false;
            }
            QThread::msleep(100);
        }
        // The session's own shared lock does not stand in its way; it is
        // given up once the exclusive one is held.
        if (m_mode == Mode::Shared)
            serverUnlock("pg_advisory_unlock_shared");
        m_mode = Mode::Exclusive;
        return true;
    }
    if (!openFile())
        return false;
    if (tryLock(LOCK_EX)) {
        m_mode = Mode::Exclusive;
        return true;
    }
    // Converting a lock may drop the old one first: take the shared one again.
    if (m_mode == Mode::Shared && !tryLock(LOCK_SH))
        m_mode = Mode::None;
    return false;
}

bool DatabaseUseLock::downgradeToShared()
{
    if (m_mode != Mode::Exclusive)
        return m_mode == Mode::Shared;
    // Going from exclusive to shared never waits: nobody else can hold it.
    if (m_path.isEmpty()) {
        if (!tryServerLock("pg_try_advisory_lock_shared"))
            return false;
        serverUnlock("pg_advisory_unlock");
        m_mode = Mode::Shared;
        readStamp(); // this process's own restore is no news to it
        return true;
    }
    if (tryLock(LOCK_SH)) {
        m_mode = Mode::Shared;
        return true;
    }
    return false;
}

void DatabaseUseLock::unlock()
{
    // A server ends a closed connection's session a moment after the close,
    // so its locks would linger for that moment: they are given back first,
    // at once; closing the connection gives back whatever remains.
    if (m_server && m_mode != Mode::None) {
        try {
            m_server->scalar(QStringLiteral("select pg_advisory_unlock_all()"));
        } catch (const DatabaseError&) { }
    }
    m_server.reset();
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
    m_mode = Mode::None;
}
