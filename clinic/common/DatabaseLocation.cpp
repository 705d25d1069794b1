/*
 * Decides which database location to use and converts server locations between URI text and
 * address fields. ResolveDatabaseLocation prefers the environment value, then the settings value,
 * then the default file, and passes a location on only when LocationProblem finds nothing wrong.
 * ServerLocationUri and ParseServerLocation write and read postgresql URIs, and the naming
 * functions build captions from the parsed address. TestDatabaseConnection opens the location,
 * counts the clinic tables present and adds the text ConnectionSecurityText derives from the
 * server's session views.
 */
#include "clinic/common/DatabaseLocation.h"

#include "clinic/db/ClinicSchema.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace clinic {

namespace {

// The scheme in lower case, so that "PostgreSQL://…" is taken as the
// server it names and not as a file of that name.
QString withLowerCaseScheme(const QString& location)
{
    const qsizetype end = location.indexOf(QLatin1String("://"));
    if (end <= 0)
        return location;
    return location.left(end).toLower() + location.mid(end);
}

bool hasScheme(const QString& location)
{
    // A scheme is one or more ASCII letters or digits, '+', '-' or '.' before "://"; a path such
    // as "C:\data\OK.db" has no "://" and is taken as a file.
    const qsizetype end = location.indexOf(QLatin1String("://"));
    if (end <= 0)
        return false;
    for (QChar c : location.left(end))
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'+' && c != u'-' && c != u'.')
            return false;
    return true;
}

// True when the URI carries a password: in its user part (user:secret@)
// or as a parameter (?password=…). Read by hand, since a URI naming several
// hosts (h1:5432,h2:5432) is no valid QUrl.
bool carriesPassword(const QString& uri)
{
    // Callers pass only text that hasScheme accepted, so "://" is present and start points just
    // past it.
    const qsizetype start = uri.indexOf(QLatin1String("://")) + 3;
    qsizetype end = start;
    // The authority runs up to the first '/', '?' or '#': "u:p@h1:5432,h2/db" gives
    // "u:p@h1:5432,h2".
    while (end < uri.size() && uri[end] != u'/' && uri[end] != u'?' && uri[end] != u'#')
        ++end;
    const QString authority = uri.mid(start, end - start);
    const qsizetype at = authority.lastIndexOf(u'@');
    // The last '@' separates user info from the hosts, and a ':' before it means user:password; a
    // ':' after it is only a port.
    if (at >= 0 && authority.left(at).contains(u':'))
        return true;
    // The query is sought only after the authority, and any '#' fragment is cut off before
    // splitting on '&'.
    const qsizetype question = uri.indexOf(u'?', end);
    if (question < 0)
        return false;
    const QString query = uri.mid(question + 1).section(u'#', 0, 0);
    for (const QString& item : query.split(u'&')) {
        // Keys are percent-decoded, trimmed and compared without case, so an encoded or upper-case
        // password key is still found.
        const QString key = QUrl::fromPercentEncoding(item.section(u'=', 0, 0).toUtf8()).trimmed();
        if (key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString encoded(const QString& text)
{
    // Encodes every byte outside the unreserved characters, so '@', ':' or '/' in a user or
    // database name cannot split the URI.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// Empty means no problem: text without a scheme is never checked further, and a scheme location
// must be a server location carrying no password; where names the source in the message.
QString LocationProblem(const QString& location, const QString& where)
{
    const QString text = withLowerCaseScheme(location.trimmed());
    if (!hasScheme(text))
        return {};
    if (!Database::isServerLocation(text))
        return QStringLiteral("%1 中的数据库位置既不是文件路径，也不是以 postgresql:// 开头的服务器地址。").arg(where);
    if (carriesPassword(text))
        return QStringLiteral("%1 中的服务器地址含有密码。Mazurel 不使用写在地址里的密码："
                              "请从地址中删去密码，把它写进 ~/.pgpass（权限 0600），或者在启动时输入。")
            .arg(where);
    return {};
}

ResolvedLocation ResolveDatabaseLocation(const QString& environmentValue, const QString& settingsValue)
{
    const QString fromEnvironment = environmentValue.trimmed();
    const QString fromSettings = settingsValue.trimmed();
    ResolvedLocation resolved;
    QString chosen;
    // A non-blank environment value wins; overridesSettings records that a settings value was
    // present and ignored.
    if (!fromEnvironment.isEmpty()) {
        resolved.source = LocationSource::Environment;
        resolved.overridesSettings = !fromSettings.isEmpty();
        resolved.problem = LocationProblem(fromEnvironment, QStringLiteral("环境变量 ") + kDatabaseEnvironmentVariable);
        chosen = fromEnvironment;
    } else if (!fromSettings.isEmpty()) {
        resolved.source = LocationSource::Settings;
        resolved.problem = LocationProblem(fromSettings, QStringLiteral("li.ini"));
        chosen = fromSettings;
    } else {
        // With neither value the default file is returned unchecked.
        resolved.location = kClinicDatabaseFile;
        return resolved;
    }
    // A location with a problem is not passed on: location is left unset and the caller must read
    // problem.
    if (resolved.problem.isEmpty())
        resolved.location = withLowerCaseScheme(chosen);
    return resolved;
}

QString ServerLocationUri(const ServerAddress& address)
{
    const QString host = address.host.trimmed();
    // A port of zero or less means the default port.
    const int port = address.port > 0 ? address.port : kDefaultServerPort;
    // A socket folder cannot stand in the host part of a URI; a name or an
    // address can, an IPv6 address in brackets.
    const bool socketFolder = host.startsWith(u'/');
    QString uri = QStringLiteral("postgresql://");
    if (!address.user.isEmpty())
        uri += encoded(address.user) + u'@';
    QStringList parameters;
    if (socketFolder || host.isEmpty()) {
        if (socketFolder)
            parameters << QStringLiteral("host=") + encoded(host);
        parameters << QStringLiteral("port=%1").arg(port);
    } else {
        // A host holding ':' is taken as IPv6 and bracketed unencoded, since encoding would turn
        // its colons into %3A: "::1" with port 5433 gives "[::1]:5433".
        uri += host.contains(u':') ? u'[' + host + u']' : encoded(host);
        uri += QStringLiteral(":%1").arg(port);
    }
    uri += u'/' + encoded(address.database);
    if (!address.sslmode.trimmed().isEmpty())
        parameters << QStringLiteral("sslmode=") + encoded(address.sslmode.trimmed());
    if (!address.sslrootcert.trimmed().isEmpty())
        parameters << QStringLiteral("sslrootcert=") + encoded(address.sslrootcert.trimmed());
    // otherParameters is appended as already-encoded text, in the form ParseServerLocation
    // produces.
    if (!address.otherParameters.isEmpty())
        parameters << address.otherParameters;
    if (!parameters.isEmpty())
        uri += u'?' + parameters.join(u'&');
    return uri;
}

ServerAddress ParseServerLocation(const QString& uri)
{
    // The scheme is lowered first, as LocationProblem and ResolveDatabaseLocation do, so QUrl sees
    // the same scheme.
    const QUrl url(withLowerCaseScheme(uri.trimmed()));
    const QUrlQuery query(url);
    ServerAddress address;
    address.host = url.host(QUrl::FullyDecoded);
    // host, port and user parameters override the URI's own parts, since a socket folder can be
    // given only as a parameter.
    if (query.hasQueryItem(QStringLiteral("host")))
        address.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    address.port = url.port(kDefaultServerPort);
    if (query.hasQueryItem(QStringLiteral("port")))
        address.port = query.queryItemValue(QStringLiteral("port")).toInt();
    if (address.port <= 0)
        address.port = kDefaultServerPort;
    address.database = Database::serverDatabaseName(url.toString(QUrl::FullyEncoded));
    address.user = url.userName(QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("user")))
        address.user = query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
    address.sslmode = query.queryItemValue(QStringLiteral("sslmode"), QUrl::FullyDecoded);
    address.sslrootcert = query.queryItemValue(QStringLiteral("sslrootcert"), QUrl::FullyDecoded);
    QStringList others;
    // Every other parameter keeps its encoded form so ServerLocationUri can write it back
    // unchanged; password is always dropped, never carried into otherParameters.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyEncoded))
        if (!QStringList{"host", "port", "user", "dbname", "sslmode", "sslrootcert", "password"}.contains(key))
            others << key + u'=' + value;
    address.otherParameters = others.join(u'&');
    return address;
}

QString DatabaseName(const QString& location)
{
    if (Database::isServerLocation(location)) {
        const ServerAddress address = ParseServerLocation(location);
        // One arg() with every part: a part holding "%1" must stay as it is.
        return QStringLiteral("服务器 %1:%2 数据库 %3")
            .arg(address.host.isEmpty() ? QStringLiteral("localhost") : address.host, QString::number(address.port),
                address.database);
    }
    // A file shows only its name: "/data/OK.db" gives "OK.db".
    return QFileInfo(location).fileName();
}

QString DatabaseCaption(const QString& location)
{
    return QStringLiteral("数据：") + DatabaseName(location);
}

QString DatabaseDetail(const QString& location)
{
    if (Database::isServerLocation(location))
        return DatabaseCaption(location);
    // A file's detail is the folder holding it, with native separators, not the file name.
    return QStringLiteral("文件夹：") + QDir::toNativeSeparators(QFileInfo(location).absolutePath());
}

QString LocationSourceText(const ResolvedLocation& resolved)
{
    switch (resolved.source) {
    case LocationSource::Environment:
        return resolved.overridesSettings
            ? QStringLiteral("来自环境变量 %1（它优先于 li.ini 中的设置）").arg(kDatabaseEnvironmentVariable)
            : QStringLiteral("来自环境变量 %1").arg(kDatabaseEnvironmentVariable);
    case LocationSource::Settings:
        return QStringLiteral("来自 li.ini 中的设置");
    case LocationSource::Default:
        break;
    }
    // The Default case falls through to the default-file text.
    return QStringLiteral("默认：工作文件夹中的 %1").arg(kClinicDatabaseFile);
}

ConnectionTestResult TestDatabaseConnection(const QString& location, const QString& password)
{
    ConnectionTestResult result;
    const QString where = DatabaseName(location);
    try {
        // The password goes to openWithPassword and never into the location text.
        Database db = Database::openWithPassword(location, password);
        result.connected = true;
        QStringList missing;
        int found = 0;
        // A table that opening the database adds by itself is not missing.
        for (const SchemaTable& table : clinicSchemaTables(db.engine())) {
            // A table counts as present when its column list is non-empty.
            if (!db.tableColumns(table.name).isEmpty())
                ++found;
            else if (!table.madeOnOpen)
                missing << table.name;
        }
        const QStringList unfit = db.serverProblems();
        // No table found gives the empty-database text even when some are missing; otherwise any
        // missing name gives the partial text, and only a full set reports the count.
        if (found == 0)
            result.text = QStringLiteral("连接成功：%1。\n这里还没有诊所的数据表（可以用 mazurel-admin copy-db "
                                         "把现有的 OK.db 复制过来）。")
                              .arg(where);
        else if (!missing.isEmpty())
            result.text = QStringLiteral("连接成功：%1。\n诊所的数据表不全，缺少：%2。")
                              .arg(where, missing.join(QStringLiteral("、")));
        else
            result.text
                = QStringLiteral("连接成功：%1。\n诊所的数据表都在（%2 个）。").arg(where, QString::number(found));
        // The security line follows every successful check, and any serverProblems come after it.
        result.text += u'\n' + ConnectionSecurityText(db);
        if (!unfit.isEmpty())
            result.text += QStringLiteral("\n但这个数据库不适合使用：") + unfit.join(QLatin1Char('\n'));
    } catch (const DatabaseError& e) {
        // Any DatabaseError, whether from opening or from the checks after it, replaces the text
        // with the failure message.
        result.text = QStringLiteral("连接失败：") + e.displayText();
    }
    return result;
}

QString ConnectionSecurityText(Database& db)
{
    // A file database gets no security text.
    if (!db.isServer())
        return QString();
    // Reads this session's own row by joining pg_stat_ssl and pg_stat_activity on the backend's
    // pid.
    const Row row = db.query(QStringLiteral("select s.ssl, coalesce(s.version, '') as version,"
                                            " coalesce(a.client_addr::text, '') as address"
                                            " from pg_stat_ssl s join pg_stat_activity a on a.pid = s.pid"
                                            " where s.pid = pg_backend_pid()"))
                        .firstOrEmpty();
    if (!row.boolean(QStringLiteral("ssl"))) {
        // An unencrypted session with no client address is taken as a local socket connection;
        // otherwise the sslmode written in the location is quoted.
        if (row.text(QStringLiteral("address")).isEmpty())
            return QStringLiteral("连接没有加密：它经本机的套接字连到服务器，不经过网络。");
        return QStringLiteral("连接没有加密：处方和病历以明文经过网络（地址中写了 sslmode=%1）。")
            .arg(ParseServerLocation(db.location()).sslmode);
    }
    QString mode = ParseServerLocation(db.location()).sslmode;
    // A blank sslmode counts as the default mode; only verify-full and verify-ca count as
    // verifying the certificate, and any other mode gets the unverified text.
    if (mode.isEmpty())
        mode = kDefaultSslMode;
    const QString version = row.text(QStringLiteral("version"));
    if (mode == QLatin1String("verify-full"))
        return QStringLiteral("连接已加密（%1），服务器证书已验证，且证书上的名字与服务器相符（verify-full）。").arg(version);
    if (mode == QLatin1String("verify-ca"))
        return QStringLiteral("连接已加密（%1），服务器证书已验证，但没有核对证书上的名字（verify-ca）。").arg(version);
    return QStringLiteral("连接已加密（%1），但没有验证服务器的证书（%2）：要防冒充的服务器，请用 verify-full 和诊所自己的证书。")
        .arg(version, mode);
}

} // namespace clinic
