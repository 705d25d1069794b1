#pragma once

// Another program on the same database file: the sqlite3 shell run in a
// separate process, which opens the file, runs the statements and closes it
// again, as a second copy of a program or a maintenance tool would.
#include <QFile>
#include <QString>
#include <sys/wait.h>
#include <unistd.h>

// Returns what the shell printed (trimmed), or "<failed>" when it could not run.
inline QString runOtherProgram(const QString& databasePath, const QString& sql)
{
    int out[2];
    if (pipe(out) != 0)
        return QStringLiteral("<failed>");
    const QByteArray file = QFile::encodeName(databasePath);
    const QByteArray statements = sql.toUtf8();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execlp("sqlite3", "sqlite3", "-cmd", ".timeout 5000", file.constData(), statements.constData(),
            static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    QByteArray text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<failed>");
    return QString::fromUtf8(text).trimmed();
}
