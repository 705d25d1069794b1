#pragma once

// A PostgreSQL server of one test's own, for the tests that stop, restart or
// reconfigure a server: the shared test server (MAZUREL_TEST_PG) serves
// tests running in parallel and must stay as it is.
//
// It lives in a temporary folder, listens on a Unix socket there and, when
// asked, on a free TCP port of the loopback address, with or without TLS (a
// certificate for "localhost" and 127.0.0.1 made at start with openssl, which
// also serves as its own root certificate). Removed when the object goes.
// Available where the shared test server is (the server's programs are
// installed); the tests skip otherwise.

#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

struct OwnServerOptions
{
    bool tcp = false; // also listen on 127.0.0.1
    bool tls = false; // ssl = on with a certificate made here
    // pg_hba.conf lines for TCP; empty: trust from 127.0.0.1 with or without TLS
    QStringList hbaLines;
};

class OwnServer
{
public:
    using Options = OwnServerOptions;

    explicit OwnServer(const Options& options = {})
        : m_options(options)
    {
        for (const QString& dir : QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFile::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/initdb").arg(dir)))
                m_bin = QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(dir);
        if (m_bin.isEmpty() || !m_dir.isValid()) {
            m_error = QStringLiteral("no PostgreSQL server programs");
            return;
        }
        m_asPostgres = ::getuid() == 0;
        if (m_asPostgres && !run({QStringLiteral("chown"), QStringLiteral("postgres:"), m_dir.path()}))
            return;
        if (!run(command(QStringLiteral("initdb"),
                {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-A"),
                    QStringLiteral("trust"), QStringLiteral("--locale=C"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                    QStringLiteral("-N")})))
            return;
        if (options.tcp)
            m_port = freePort();
        else
            m_port = 5432;
        QStringList hba = {QStringLiteral("local all all trust")};
        hba << (options.hbaLines.isEmpty() ? QStringList{QStringLiteral("host all all 127.0.0.1/32 trust")}
                                           : options.hbaLines);
        if (!writeFile(dataDir() + QStringLiteral("/pg_hba.conf"), hba.join(u'\n') + u'\n'))
            return;
        if (options.tls && !makeCertificate())
            return;
        start();
    }

    ~OwnServer()
    {
        if (!m_bin.isEmpty() && QFile::exists(dataDir()))
            run(command(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("immediate"),
                        QStringLiteral("-w"), QStringLiteral("stop")}),
                true);
    }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Starts the server (again); extra: further settings ("ssl=off").
    bool start(const QStringList& extra = {})
    {
        QString settings = QStringLiteral("-c listen_addresses='%1' -c unix_socket_directories='%2' -p %3 "
                                          "-c fsync=off -c synchronous_commit=off -c full_page_writes=off")
                               .arg(m_options.tcp ? QStringLiteral("127.0.0.1") : QString(), m_dir.path())
                               .arg(m_port);
        if (m_options.tls)
            settings += QStringLiteral(" -c ssl=on -c ssl_cert_file='%1' -c ssl_key_file='%2'")
                            .arg(certificate(), m_dir.filePath(QStringLiteral("server.key")));
        for (const QString& setting : extra)
            settings += QStringLiteral(" -c ") + setting;
        return run(command(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")),
                QStringLiteral("-w"), QStringLiteral("-s"), QStringLiteral("-o"), settings, QStringLiteral("start")}));
    }
    // Stops it as a power cut would: no session is told anything.
    bool stopImmediately()
    {
        return run(command(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                QStringLiteral("stop")}));
    }

    int port() const { return m_port; }
    // The server's certificate, which is also its own root certificate.
    QString certificate() const { return m_dir.filePath(QStringLiteral("server.crt")); }
    // A database over the Unix socket, as the server's superuser.
    QString socketUri(const QString& database = QStringLiteral("postgres")) const
    {
        return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=postgres").arg(database, m_dir.path()).arg(m_port);
    }
    // A database over TCP, with further parameters ("sslmode=disable").
    QString tcpUri(const QString& database, const QString& user = QStringLiteral("postgres"),
        const QString& parameters = QString()) const
    {
        QString uri = QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(user).arg(m_port).arg(database);
        if (!parameters.isEmpty())
            uri += u'?' + parameters;
        return uri;
    }
    QString log() const
    {
        QFile file(m_dir.filePath(QStringLiteral("server.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    QStringList command(const QString& program, const QStringList& arguments) const
    {
        QStringList line;
        if (m_asPostgres)
            line << QStringLiteral("runuser") << QStringLiteral("-u") << QStringLiteral("postgres") << QStringLiteral("--");
        line << m_bin + program;
        line << arguments;
        return line;
    }

    bool run(const QStringList& line, bool quiet = false)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(line.front(), line.mid(1));
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            if (!quiet)
                m_error = line.join(u' ') + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()) + log();
            return false;
        }
        return true;
    }

    bool writeFile(const QString& path, const QString& text)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
            m_error = QStringLiteral("cannot write ") + path;
            return false;
        }
        return true;
    }

    bool makeCertificate()
    {
        const QString key = m_dir.filePath(QStringLiteral("server.key"));
        if (!run({QStringLiteral("openssl"), QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate(),
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")}))
            return false;
        QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
        if (m_asPostgres && !run({QStringLiteral("chown"), QStringLiteral("postgres:"), key, certificate()}))
            return false;
        return true;
    }

    static int freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t size = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }

    Options m_options;
    QTemporaryDir m_dir;
    QString m_bin;
    QString m_error;
    bool m_asPostgres = false;
    int m_port = 5432;
};

// Skips a test whose own server could not be made where no test server is
// set either (a machine without the server's programs); fails it otherwise.
#define REQUIRE_OWN_SERVER(server)                                                                                     \
    if (!(server).ok()) {                                                                                              \
        if (qEnvironmentVariableIsEmpty("MAZUREL_TEST_PG"))                                                            \
            GTEST_SKIP() << "no server of its own: " << (server).error().toStdString();                                \
        FAIL() << (server).error().toStdString();                                                                      \
    }
