#include "clinic/maintenance/DatabaseUseLock.h"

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

DatabaseUseLock::DatabaseUseLock(const QString& databasePath)
    : m_path(lockFilePath(databasePath))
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
    if (!openFile())
        return false;
    QElapsedTimer timer;
    timer.start();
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
    if (tryLock(LOCK_SH)) {
        m_mode = Mode::Shared;
        return true;
    }
    return false;
}

void DatabaseUseLock::unlock()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
    m_mode = Mode::None;
}
