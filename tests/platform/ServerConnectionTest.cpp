// Why a server could not be reached, in Chinese, with the client library's
// own text after it: the common reasons from the library's English texts and
// from their Chinese translations (a workstation set to Chinese gets those),
// and on a real connection the host, the reason and the password case.
#include "platform/db/Database.h"
#include "tests/support/TestDatabases.h"

#include <gtest/gtest.h>

namespace {

struct ReasonCase
{
    const char* name;
    const char* libraryText;
    const char* reason; // "" for a text that is none of the common reasons
};

const ReasonCase kReasonCases[] = {
    {"refused",
        "connection to server at \"127.0.0.1\", port 5432 failed: Connection refused\n"
        "\tIs the server running on that host and accepting TCP/IP connections?",
        "服务器拒绝连接（服务器没有运行，或者地址、端口不对）"},
    {"refused_zh", "连接到\"127.0.0.1\"上的服务器，端口5432失败：拒绝连接\n\t服务器是否在该主机上运行并接受TCP/IP连接?",
        "服务器拒绝连接（服务器没有运行，或者地址、端口不对）"},
    {"unknown_host", "could not translate host name \"clinic-server\" to address: Name or service not known",
        "找不到这个主机名"},
    {"unknown_host_zh", "无法解释主机名 \"clinic-server\" 到地址: 未知的名称或服务", "找不到这个主机名"},
    {"dns_down", "could not translate host name \"clinic-server\" to address: Temporary failure in name resolution",
        "找不到这个主机名"},
    {"timeout", "connection to server at \"10.0.0.9\", port 5432 failed: timeout expired", "连接超时"},
    {"timeout_zh", "连接到\"10.0.0.9\"上的服务器，端口5432失败：超时满", "连接超时"},
    {"password_failed",
        "connection to server at \"10.0.0.9\", port 5432 failed: FATAL:  password authentication "
        "failed for user \"clinic\"",
        "用户名或密码不对"},
    {"password_failed_zh", "连接到\"10.0.0.9\"上的服务器，端口5432失败：致命错误:  用户 \"clinic\" Password 认证失败",
        "用户名或密码不对"},
    {"no_password", "connection to server at \"10.0.0.9\", port 5432 failed: fe_sendauth: no password supplied",
        "服务器要求密码，但没有找到密码（~/.pgpass）也没有输入"},
    {"no_database", "connection to server at \"10.0.0.9\", port 5432 failed: FATAL:  database \"clinc\" does not exist",
        "服务器上没有这个数据库"},
    {"no_database_zh", "连接到\"10.0.0.9\"上的服务器，端口5432失败：致命错误:  数据库 \"clinc\" 不存在",
        "服务器上没有这个数据库"},
    {"no_role", "connection to server at \"10.0.0.9\", port 5432 failed: FATAL:  role \"clinc\" does not exist",
        "服务器上没有这个用户（角色）"},
    {"no_role_zh", "连接到\"10.0.0.9\"上的服务器，端口5432失败：致命错误:  角色 \"clinc\" 不存在",
        "服务器上没有这个用户（角色）"},
    {"pg_hba",
        "connection to server at \"10.0.0.9\", port 5432 failed: FATAL:  no pg_hba.conf entry for host "
        "\"10.0.0.23\", user \"clinic\", database \"clinic\", no encryption",
        "服务器不允许本机连接（pg_hba.conf）"},
    {"pg_hba_zh",
        "连接到\"10.0.0.9\"上的服务器，端口5432失败：致命错误:  没有用于主机 \"10.0.0.23\", 用户 \"clinic\", "
        "数据库 \"clinic\", no encryption 的 pg_hba.conf 记录",
        "服务器不允许本机连接（pg_hba.conf）"},
    {"no_route", "connection to server at \"10.0.0.9\", port 5432 failed: No route to host",
        "网络不通，到不了这台服务器"},
    {"no_socket",
        "connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed: No such file or directory\n"
        "\tIs the server running locally and accepting connections on that socket?",
        "服务器没有运行，或者地址、端口不对"},
    {"ssl_off", "connection to server at \"10.0.0.9\", port 5432 failed: server does not support SSL, but SSL was required",
        "服务器没有开启加密连接（ssl = off），而本程序要求加密。请在服务器的 postgresql.conf 中设置 ssl = on 并配好证书"
        "（ssl_cert_file、ssl_key_file），重新加载服务器设置；只有在不出本机的连接上，才可以在数据库地址里写 "
        "sslmode=disable"},
    {"unverified", "connection to server at \"10.0.0.9\", port 5432 failed: SSL error: certificate verify failed",
        "服务器的证书无法验证：请确认本机的 sslrootcert 是诊所自己的证书，并且证书里写着这台服务器的名字或地址"},
    {"other", "connection to server at \"10.0.0.9\", port 5432 failed: FATAL:  sorry, too many clients already", ""},
};

class ConnectionReasonTest : public testing::TestWithParam<ReasonCase>
{ };

TEST_P(ConnectionReasonTest, CommonReasonsInChinese)
{
    EXPECT_EQ(
        serverConnectionFailureReason(QString::fromUtf8(GetParam().libraryText)), QString::fromUtf8(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(LibraryTexts, ConnectionReasonTest, testing::ValuesIn(kReasonCases),
    [](const testing::TestParamInfo<ReasonCase>& info) { return std::string(info.param.name); });

DatabaseError connectError(const QString& location)
{
    try {
        Database::open(location);
    } catch (const DatabaseError& e) {
        return e;
    }
    ADD_FAILURE() << "connected to " << location.toStdString();
    return DatabaseError(QString());
}

// Nothing listens on port 1 of this computer: the refusal comes at once,
// with the host and port, the reason, and the library's text as the detail.
TEST(ServerConnection, ARefusedConnectionNamesHostReasonAndLibraryText)
{
    const DatabaseError e = connectError("postgresql://127.0.0.1:1/clinic");
    EXPECT_TRUE(e.message().startsWith("无法连接数据库服务器 127.0.0.1:1：服务器拒绝连接"))
        << e.message().toStdString();
    EXPECT_EQ(e.code(), kServerUnreachableCode);
    EXPECT_FALSE(e.detail().isEmpty());
    EXPECT_TRUE(e.displayText().contains(e.detail()));
}

// On the test server: a user or a database that is not there is told as
// such, and neither counts as a password problem.
TEST(ServerConnection, AMissingRoleOrDatabaseIsNamed)
{
    if (testServerUri().isEmpty())
        GTEST_SKIP() << "MAZUREL_TEST_PG is not set";
    QString noRole = testServerUri();
    noRole.replace("user=postgres", "user=no_such_clinic_role");
    DatabaseError e = connectError(noRole);
    EXPECT_TRUE(e.message().endsWith("服务器上没有这个用户（角色）")) << e.message().toStdString();
    EXPECT_EQ(e.code(), kServerUnreachableCode);
    e = connectError(serverDatabaseUri(testServerUri(), "no_such_clinic_db"));
    EXPECT_TRUE(e.message().endsWith("服务器上没有这个数据库")) << e.message().toStdString();
}

// A password given for one connection, or kept for the process, goes to the
// library beside the location: the location of the connection stays as it
// was given, without the password.
TEST(ServerConnection, APasswordNeverBecomesPartOfTheLocation)
{
    if (testServerUri().isEmpty())
        GTEST_SKIP() << "MAZUREL_TEST_PG is not set";
    const QString secret = "s3cr3t-密码";
    Database once = Database::openWithPassword(testServerUri(), secret);
    EXPECT_EQ(once.location(), testServerUri());
    EXPECT_FALSE(Database::hasServerPassword());
    Database::setServerPassword(secret);
    EXPECT_TRUE(Database::hasServerPassword());
    Database kept = Database::open(testServerUri());
    EXPECT_FALSE(kept.location().contains(secret));
    EXPECT_EQ(kept.scalar("select 1").toInt(), 1);
    Database::setServerPassword(QString());
    EXPECT_FALSE(Database::hasServerPassword());
}

} // namespace
