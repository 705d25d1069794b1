#include "clinic/maintenance/DatabaseUseLock.h"

#include "platform/db/Database.h"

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
}

DatabaseUseLock* DatabaseUseLock::heldByProgram()
{
    return g_programLock;
}

void DatabaseUseLock::setHeldByProgram(DatabaseUseLock* lock)
{
    g_programLock = lock;
}

DatabaseUseLock::DatabaseUseLock(const QString& location)
    : m_location(location)
    , m_path(Database::isServerLocation(location) ? QString() : lockFilePath(location))
{ }

DatabaseUseLock::~DatabaseUseLock()
{
    if (g_programLock == this)
        g_programLock = nullptr;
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
    } catch (const DatabaseError& e) {
        m_error = e.message();
        return false;
    }
    return true;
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
        // An advisory lock on a key below 2^32 shows as objid with classid 0.
        const RowSet rows = m_server->query(QStringLiteral(
            "select coalesce(host(a.client_addr), '本机') as 地址, coalesce(a.application_name, '') as 程序"
            " from pg_locks l join pg_stat_activity a on a.pid = l.pid"
            " where l.locktype = 'advisory' and l.granted and l.classid = 0 and l.objid = %1"
            " and l.objsubid = 1 and l.database = (select oid from pg_database"
            " where datname = current_database()) and l.pid <> pg_backend_pid()"
            " order by a.backend_start")
                                                .arg(kServerUseLockKey));
        for (const Row& row : rows.rows)
            users << (row.text(QStringLiteral("地址")) + QLatin1Char(' ') + row.text(QStringLiteral("程序"))).trimmed();
    } catch (const DatabaseError&) { }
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
