#pragma once

#include <QString>
#include <stdexcept>

// A failure of the database: reported by the engine (busy, locked, disk
// full, a constraint ...) or found by our layer (a save that changed no row).
// Windows catch it at their edge and show it; it is never a programming
// mistake (see ProgrammingError).
//
//   message()  the text for the user, in Chinese ("数据库文件正被另一个程序使用…")
//   detail()   the engine's own text ("database is locked"); empty when the
//              failure was found by our layer
//   code()     the engine's extended result code (SQLITE_BUSY …); 0 when the
//              failure was found by our layer
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString& message, int code = 0, const QString& detail = QString())
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_detail(detail)
        , m_code(code)
    { }
    QString message() const { return m_message; }
    QString detail() const { return m_detail; }
    int code() const { return m_code; }
    // The primary result code (code() & 0xff): SQLITE_BUSY for SQLITE_BUSY_SNAPSHOT.
    int primaryCode() const { return m_code & 0xff; }
    // What a message box shows: the message, and the engine's text on a
    // line of its own when there is one.
    QString displayText() const
    {
        return m_detail.isEmpty() || m_message.contains(m_detail)
            ? m_message
            : m_message + QStringLiteral("\n（") + m_detail + QStringLiteral("）");
    }

private:
    QString m_message;
    QString m_detail;
    int m_code = 0;
};

// The code of a server that cannot be reached (its own message names the
// host and the reason); its primary code is "cannot open".
inline constexpr int kServerUnreachableCode = 14 | (100 << 8);
// The code of a server that asks for a password and got none, or a wrong
// one (the user name or the password is not right).
inline constexpr int kServerPasswordCode = 14 | (101 << 8);
// The code of a COMMIT whose reply never came: the connection broke after it
// was sent, so the save may or may not have been made.
inline constexpr int kCommitOutcomeUnknownCode = 14 | (102 << 8);
// The code of a statement refused because an earlier one failed inside the
// same transaction (the transaction is over and must be rolled back).
inline constexpr int kTransactionAbortedCode = 1 | (100 << 8);

// Why a connection to a server failed, in Chinese, from the client
// library's own text ("Connection refused" → "服务器拒绝连接（…）"): the
// common reasons only, empty for any other. The library's texts come in
// English or, under a Chinese locale, in its Chinese translation; both are
// recognised.
QString serverConnectionFailureReason(const QString& libraryText);

// What a statement is told when an earlier statement of its transaction failed.
inline QString transactionAbortedMessage()
{
    return QStringLiteral("此前的一条语句已失败，本次操作的修改都不会保存，请重试。");
}

// The user's message for an engine result code (extended or primary):
//   busy, locked        the file is in use by another copy; try again
//   read-only           the file cannot be written
//   disk full           the disk is full
//   corrupt, not a db   the file is damaged or is no database
//   I/O error           reading or writing the file failed
//   cannot open, perm   the file cannot be opened / no permission
//   constraint          the engine's own text names the column and the rule
//   interrupted         the query was cancelled
// Any other code (an SQL error such as "no such column") gives the engine's
// text itself.
QString databaseErrorMessage(int code, const QString& engineText);

// What a save is told when the row it would write is no longer as it was
// read: another window or program changed or deleted it meanwhile.
inline QString staleRowMessage()
{
    return QStringLiteral("该记录已被另一个窗口或程序修改或删除，请刷新后再试。");
}

// True for the code of a statement stopped by a cancel.
bool isInterruptError(int code);

// True when the engine found the file damaged or no database at all (not
// when it was only busy, locked or unreadable for want of rights).
bool isDamageError(const DatabaseError& error);

// A mistake in the program, not in the data: a field name the row set does
// not have, a write to a set that is not editing, a row number out of range,
// a transaction begun inside another. Tests must never see one; the program
// shows it like any other failure.
class ProgrammingError : public std::logic_error
{
public:
    explicit ProgrammingError(const QString& message)
        : std::logic_error(message.toStdString())
        , m_message(message)
    { }
    QString message() const { return m_message; }

private:
    QString m_message;
};
