#include "platform/db/SqliteFileLocks.h"

#include "platform/db/DatabaseError.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QByteArrayView>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace sqlitelocks {

namespace {

// The byte of -shm every connection holds a shared lock on while it uses
// the index: a program that can lock it exclusively believes it is alone
// and rebuilds the index.
constexpr qint64 kIndexUserByte = 128;

std::atomic<bool> g_recoveryEnabled{true};
std::atomic<int> g_recoveries{0};

quint64 inodeOf(const QByteArray& path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// The kernel's table of locks, read whole. It is a file of the kernel's,
// not one of the database's, so opening and closing it drops nothing; one
// descriptor is kept for the process and read from its start each time
// (one call, where a new open, a read to the end and a close took four).
QByteArray readLockTable()
{
    static const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    QByteArray table;
    if (fd < 0)
        return table;
    table.resize(16384);
    qsizetype have = 0;
    while (true) {
        const ssize_t n = ::pread(fd, table.data() + have, size_t(table.size() - have), off_t(have));
        if (n <= 0)
            break;
        have += n;
        if (have < table.size())
            break;
        table.resize(table.size() * 2);
    }
    table.truncate(have);
    return table;
}

QString lostHoldMessage()
{
    return QStringLiteral("本程序对数据库文件的锁已丢失，需要重新连接数据库，但其他窗口正在使用它。"
                          "为保护数据，这次操作没有进行，请稍后再试。");
}

QString lostDuringCommitMessage()
{
    return QStringLiteral("保存时本程序对数据库文件的锁丢失了，这次保存可能没有写入数据库文件。"
                          "请刷新后核对数据，必要时重新保存。");
}

} // namespace

HeldLocks parseHeldLocks(const QByteArray& table, qint64 pid, quint64 databaseInode, quint64 indexInode)
{
    // "1: POSIX  ADVISORY  READ 12874 fe:00:10954942 128 128", read field by
    // field without copying (the table may hold every lock of the machine).
    HeldLocks held;
    const char* at = table.constData();
    const char* const end = at + table.size();
    while (at < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        if (!lineEnd)
            lineEnd = end;
        QByteArrayView fields[8];
        int count = 0;
        for (const char* p = at; p < lineEnd && count < 8;) {
            while (p < lineEnd && *p == ' ')
                ++p;
            const char* start = p;
            while (p < lineEnd && *p != ' ')
                ++p;
            if (p > start)
                fields[count++] = QByteArrayView(start, p - start);
        }
        at = lineEnd + 1;
        // A waiting lock ("1: -> POSIX …") is not held.
        if (count < 8 || fields[1] != "POSIX" || fields[4].toLongLong() != pid)
            continue;
        const qsizetype colon = fields[5].lastIndexOf(':');
        if (colon < 0)
            continue;
        const quint64 inode = fields[5].sliced(colon + 1).toULongLong();
        if (inode == databaseInode)
            held.onDatabase = true;
        if (inode == indexInode && fields[6].toLongLong() <= kIndexUserByte
            && (fields[7] == "EOF" || fields[7].toLongLong() >= kIndexUserByte))
            held.onIndex = true;
    }
    return held;
}

HeldLocks heldLocks(const QByteArray& absolutePath)
{
    return parseHeldLocks(readLockTable(), ::getpid(), inodeOf(absolutePath), inodeOf(absolutePath + "-shm"));
}

void setRecoveryEnabled(bool on)
{
    g_recoveryEnabled = on;
}

bool recoveryEnabled()
{
    return g_recoveryEnabled;
}

int recoveryCount()
{
    return g_recoveries;
}

SharedFile::SharedFile(QByteArray path, quint64 inode)
    : m_path(std::move(path))
    , m_inode(inode)
{ }

namespace {

// The files this process has open, by device and inode.
std::mutex g_registryMutex;
std::map<std::pair<quint64, quint64>, std::weak_ptr<SharedFile>> g_registry;

} // namespace

QStringList openDatabaseFiles()
{
    QStringList paths;
    const std::lock_guard lock(g_registryMutex);
    for (const auto& [key, entry] : g_registry)
        if (const auto file = entry.lock())
            paths << QFile::decodeName(file->path());
    return paths;
}

std::shared_ptr<SharedFile> SharedFile::forPath(const QByteArray& absolutePath)
{
    struct stat st;
    if (::stat(absolutePath.constData(), &st) != 0)
        return nullptr;
    auto& registry = g_registry;
    const std::lock_guard lock(g_registryMutex);
    const auto key = std::make_pair(quint64(st.st_dev), quint64(st.st_ino));
    if (auto existing = registry[key].lock())
        return existing;
    // Entries of files no longer open are dropped as new ones come.
    for (auto it = registry.begin(); it != registry.end();)
        it = it->second.expired() ? registry.erase(it) : std::next(it);
    std::shared_ptr<SharedFile> file(new SharedFile(absolutePath, quint64(st.st_ino)));
    registry[key] = file;
    return file;
}

void SharedFile::add(Member* member)
{
    const std::lock_guard lock(m_mutex);
    m_members.push_back(member);
}

void SharedFile::remove(Member* member)
{
    const std::lock_guard lock(m_mutex);
    std::erase(m_members, member);
}

void SharedFile::enter(Member* member)
{
    std::unique_lock lock(m_mutex);
    // Inside a transaction the reopening waits for this connection instead.
    if (!member->inTransaction())
        m_reopened.wait(lock, [this] { return !m_reopening; });
    ++member->liveStatements;
}

void SharedFile::leave(Member* member)
{
    --member->liveStatements;
}

bool SharedFile::holdIntact()
{
    const quint64 walInode = inodeOf(m_path + "-wal");
    const quint64 indexInode = inodeOf(m_path + "-shm");
    const HeldLocks held = parseHeldLocks(readLockTable(), ::getpid(), m_inode, indexInode);
    const bool holding = held.onDatabase && held.onIndex && walInode != 0;
    if (m_walInode == 0) {
        // Not yet known: the first confirmation after the log was opened
        // records it. Before that there is nothing of ours to lose.
        if (holding)
            m_walInode = walInode;
        return true;
    }
    return holding && walInode == m_walInode;
}

void SharedFile::confirmHold(Member* member, bool walMode, int waitMs)
{
    if (!g_recoveryEnabled)
        return;
    std::unique_lock lock(m_mutex);
    if (!walMode) {
        m_walInode = 0;
        return;
    }
    if (holdIntact())
        return;
    reopenAll(member, lock, waitMs);
}

void SharedFile::confirmAfterCommit(bool walMode)
{
    if (!g_recoveryEnabled || !walMode)
        return;
    const std::lock_guard lock(m_mutex);
    if (!holdIntact())
        throw DatabaseError(lostDuringCommitMessage());
}

void SharedFile::reopenAll(Member* member, std::unique_lock<std::mutex>& lock, int waitMs)
{
    // The caller's own statement is entered but not yet made; any other of
    // its statements, or an open transaction, would be closed under it.
    if (member->liveStatements > 1 || member->inTransaction())
        throw DatabaseError(lostHoldMessage());
    m_reopening = true;
    const auto busy = [](Member* other) { return other->liveStatements > 0 || other->inTransaction(); };
    const auto othersBusy = [&] {
        for (Member* other : m_members)
            if (other != member && busy(other))
                return true;
        return false;
    };
    // Other threads' statements finish or are stopped (a query window then
    // reports its query as cancelled); new ones wait in enter().
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    bool interrupted = false;
    while (othersBusy()) {
        if (!interrupted) {
            for (Member* other : m_members)
                if (other != member && busy(other))
                    other->interrupt();
            interrupted = true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            m_reopening = false;
            m_reopened.notify_all();
            throw DatabaseError(lostHoldMessage());
        }
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        lock.lock();
    }
    // All of them close before any opens again: the process keeps one lock
    // state per file, which only the last close forgets.
    for (Member* each : m_members)
        each->closeWithoutCheckpoint();
    std::exception_ptr failure;
    for (Member* each : m_members) {
        try {
            each->reopen();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    m_walInode = 0;
    m_reopening = false;
    ++g_recoveries;
    m_reopened.notify_all();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace sqlitelocks
