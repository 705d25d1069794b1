#include "platform/data/QueryConnection.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// What tells one file from another that later took its name: the device and
// node where the system has them, else the path and the time of creation.
// Empty when there is no such file.
QByteArray fileIdentity(const QString& path)
{
    // A server's database keeps its name; the server itself sees to replacements.
    if (Database::isServerLocation(path))
        return path.toUtf8();
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
#else
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return info.absoluteFilePath().toUtf8() + '|' + QByteArray::number(info.birthTime().toMSecsSinceEpoch());
#endif
}

} // namespace

Database& QueryConnection::to(const QString& databaseFile)
{
    const QByteArray identity = fileIdentity(databaseFile);
    if (m_db && (identity.isEmpty() || identity != m_identity || databaseFile != m_file))
        close();
    if (!m_db) {
        m_db.emplace(Database::openReadOnly(databaseFile));
        m_file = databaseFile;
        m_identity = identity;
    }
    return *m_db;
}

void QueryConnection::close()
{
    m_db.reset();
    m_file.clear();
    m_identity.clear();
}
