#pragma once

#include <QString>

class Database;

// Where Mazurel's clinic data is: the file OK.db in the working folder unless
// a location is configured. The environment variable MAZUREL_DATABASE wins
// (a path or a postgresql:// URI), else the setting in li.ini, else OK.db.
// A relative path is taken in the working folder, as OK.db is.
//
// A location never carries a password: the server's password comes from the
// client library's password file (~/.pgpass) or is typed at start and kept
// in memory. A URI with one (postgresql://user:secret@host/…, or
// ?password=…) is refused rather than quietly used or stripped, so that the
// text holding the password gets removed where it was written.
namespace clinic {

inline const QString kDatabaseEnvironmentVariable = QStringLiteral("MAZUREL_DATABASE");

enum class LocationSource { Default, Environment, Settings };

struct ResolvedLocation
{
    QString location; // a path or a URI; empty when refused
    LocationSource source = LocationSource::Default;
    // The environment variable is set and li.ini has a location too, which
    // it overrides.
    bool overridesSettings = false;
    // Why the configured location cannot be used (it holds a password, or is
    // a URI of something other than a PostgreSQL server); never quotes the
    // location. Empty when it can.
    QString problem;
};

// The location from the environment variable's value and li.ini's (either
// may be empty or blank, meaning not set). Pure.
ResolvedLocation ResolveDatabaseLocation(const QString& environmentValue, const QString& settingsValue);

// What a problem of a location to be used or kept is: a password in it, a
// scheme that is not a PostgreSQL server's. Empty when none. `where` names
// the place it was written ("MAZUREL_DATABASE", "li.ini").
QString LocationProblem(const QString& location, const QString& where);

// The parts of a server location, as a person enters them.
struct ServerAddress
{
    QString host; // a name, an address or a socket folder; empty: this computer
    int port = 5432;
    QString database;
    QString user; // empty: the library's default (the system user's name)
    // Encryption: empty for the programs' default (require: encrypted, the
    // server's certificate not checked), or disable, allow, prefer,
    // require, verify-ca, verify-full.
    QString sslmode;
    // The clinic's own certificate on this computer, which the server's
    // must be signed with (verify-ca, verify-full); empty: the library's
    // ~/.postgresql/root.crt.
    QString sslrootcert;
    // Any further parameters of the URI as written ("connect_timeout=5"),
    // kept as they are.
    QString otherParameters;
};
// The programs' encryption when a location names none.
inline const QString kDefaultSslMode = QStringLiteral("require");
inline constexpr int kDefaultServerPort = 5432;

// The URI of a server address: postgresql://user@host:port/database, each
// part percent-encoded, a socket folder as ?host=, then sslmode,
// sslrootcert and the other parameters when set. Never a password.
QString ServerLocationUri(const ServerAddress& address);
// The parts of a server URI (the reverse of ServerLocationUri, also for
// URIs written by hand with ?host=, ?port=, ?user=, ?dbname=).
ServerAddress ParseServerLocation(const QString& uri);

// Which clinic data is open, for the login dialog and the status bar:
// "数据：OK.db" for a file (its name only), "数据：服务器 host:port 数据库 name"
// for a server. Never a password.
QString DatabaseCaption(const QString& location);
// The same without its "数据：": "OK.db", "服务器 host:port 数据库 name".
QString DatabaseName(const QString& location);
// The folder of a file location (absolute, in native separators), for a
// tooltip; for a server the same text as the caption.
QString DatabaseDetail(const QString& location);
// Where a resolved location came from, in a sentence.
QString LocationSourceText(const ResolvedLocation& resolved);

// Tries a location before it is kept: connects (on a server with the given
// password for this one connection, empty for ~/.pgpass or the one typed at
// start) and looks for the clinic's tables. The text says what was found,
// or why it failed, in Chinese; it never holds the password.
struct ConnectionTestResult
{
    bool connected = false;
    QString text;
};
ConnectionTestResult TestDatabaseConnection(const QString& location, const QString& password);

// Whether a server connection is encrypted and the server's certificate
// checked, in a sentence ("连接已加密（TLSv1.3），服务器证书已验证（verify-full）。").
QString ConnectionSecurityText(Database& db);

} // namespace clinic
