// Where Mazurel finds the clinic data: MAZUREL_DATABASE before li.ini before
// OK.db, the refusal of a location holding a password (never quoted), and
// the server's URI made from and read back into its parts.
#include "clinic/common/DatabaseLocation.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace clinic;

namespace {

struct ResolveCase
{
    const char* name;
    const char* environment;
    const char* settings;
    const char* location; // "" when refused
    LocationSource source;
    bool overrides;
    bool refused;
};

const ResolveCase kResolveCases[] = {
    {"nothing_set", "", "", "OK.db", LocationSource::Default, false, false},
    {"blank_environment", "   ", "", "OK.db", LocationSource::Default, false, false},
    {"blank_both", " \t", "  ", "OK.db", LocationSource::Default, false, false},
    {"settings_only", "", "postgresql://srv:5432/clinic", "postgresql://srv:5432/clinic", LocationSource::Settings,
        false, false},
    {"blank_environment_settings", "  ", "/data/OK.db", "/data/OK.db", LocationSource::Settings, false, false},
    {"relative_path", "clinic/OK.db", "", "clinic/OK.db", LocationSource::Environment, false, false},
    {"environment_wins", " /srv/a.db ", "postgresql://srv/clinic", "/srv/a.db", LocationSource::Environment, true,
        false},
    {"postgres_scheme", "postgres://srv/clinic", "", "postgres://srv/clinic", LocationSource::Environment, false,
        false},
    {"scheme_in_capitals", "PostgreSQL://srv/clinic", "", "postgresql://srv/clinic", LocationSource::Environment, false,
        false},
    {"socket_uri", "postgresql:///clinic?host=/run/postgresql&port=5433", "",
        "postgresql:///clinic?host=/run/postgresql&port=5433", LocationSource::Environment, false, false},
    {"user_without_password", "postgresql://clinic@srv/clinic", "", "postgresql://clinic@srv/clinic",
        LocationSource::Environment, false, false},
    {"password_in_user_part", "postgresql://clinic:s3cret@srv/clinic", "", "", LocationSource::Environment, false,
        true},
    {"password_parameter", "postgresql://srv/clinic?sslmode=require&password=s3cret", "", "",
        LocationSource::Environment, false, true},
    {"password_in_settings", "", "postgres://u:s3cret@h1:5432,h2:5432/clinic", "", LocationSource::Settings, false,
        true},
    {"other_scheme", "mysql://srv/clinic", "", "", LocationSource::Environment, false, true},
};

class ResolveLocationTest : public testing::TestWithParam<ResolveCase>
{ };

TEST_P(ResolveLocationTest, Resolves)
{
    const ResolveCase& c = GetParam();
    const ResolvedLocation r = ResolveDatabaseLocation(QString::fromUtf8(c.environment), QString::fromUtf8(c.settings));
    EXPECT_EQ(r.location, QString::fromUtf8(c.location));
    EXPECT_EQ(r.source, c.source);
    EXPECT_EQ(r.overridesSettings, c.overrides);
    EXPECT_EQ(!r.problem.isEmpty(), c.refused) << r.problem.toStdString();
    // The text of a refusal never repeats the password.
    EXPECT_FALSE(r.problem.contains("s3cret")) << r.problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ResolveLocationTest, testing::ValuesIn(kResolveCases),
    [](const testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

TEST(DatabaseLocation, TheSourceSaysWhenTheVariableOverridesLiIni)
{
    const QString both = LocationSourceText(ResolveDatabaseLocation("/a.db", "/b.db"));
    EXPECT_TRUE(both.contains("MAZUREL_DATABASE") && both.contains("优先于 li.ini")) << both.toStdString();
    EXPECT_FALSE(LocationSourceText(ResolveDatabaseLocation("/a.db", "")).contains("li.ini"));
    EXPECT_TRUE(LocationSourceText(ResolveDatabaseLocation("", "/b.db")).contains("li.ini"));
    EXPECT_TRUE(LocationSourceText(ResolveDatabaseLocation("", "")).contains("OK.db"));
}

// Each part percent-encoded, so that odd characters in a user or database
// name cannot change what the URI means, and read back the same; a socket
// folder goes into ?host=, and no port given means 5432.
TEST(DatabaseLocation, ServerUriFromItsPartsAndBack)
{
    const ServerAddress cases[] = {
        {"srv", 5432, "clinic", "clinic"},
        {"192.168.1.10", 6543, "诊所 数据", ""},
        {"srv", 5432, "a/b?c#d%e&f", "o'brien@x:y"},
        {"/run/postgresql", 5433, "clinic", "postgres"},
        {"", 5432, "clinic", ""},
        {"::1", 5432, "clinic", "u"},
    };
    for (const ServerAddress& a : cases) {
        const QString uri = ServerLocationUri(a);
        SCOPED_TRACE(uri.toStdString());
        EXPECT_TRUE(uri.startsWith("postgresql://"));
        EXPECT_FALSE(uri.contains(' '));
        const ServerAddress back = ParseServerLocation(uri);
        EXPECT_EQ(back.host, a.host);
        EXPECT_EQ(back.port, a.port);
        EXPECT_EQ(back.database, a.database);
        EXPECT_EQ(back.user, a.user);
        EXPECT_TRUE(LocationProblem(uri, "li.ini").isEmpty());
    }
    EXPECT_EQ(ServerLocationUri({"srv", 0, "clinic", "clinic"}), "postgresql://clinic@srv:5432/clinic");
    EXPECT_EQ(ServerLocationUri({"/run/postgresql", 5432, "clinic", ""}),
        "postgresql:///clinic?host=%2Frun%2Fpostgresql&port=5432");
    EXPECT_EQ(ParseServerLocation("postgresql:///clinic?host=/tmp/pg&port=5439&user=me").port, 5439);
    EXPECT_EQ(ParseServerLocation("postgresql://srv/clinic").port, 5432);
}

TEST(DatabaseLocation, CaptionNamesTheFileOrTheServerAndDatabase)
{
    EXPECT_EQ(DatabaseCaption("OK.db"), "数据：OK.db");
    EXPECT_EQ(DatabaseCaption("/srv/clinic/OK.db"), "数据：OK.db");
    EXPECT_EQ(DatabaseDetail("/srv/clinic/OK.db"), "文件夹：" + QDir::toNativeSeparators("/srv/clinic"));
    EXPECT_EQ(DatabaseCaption("postgresql://clinic@srv:6543/诊所"), "数据：服务器 srv:6543 数据库 诊所");
    EXPECT_EQ(DatabaseCaption("postgresql://srv/%251%252"), "数据：服务器 srv:5432 数据库 %1%2");
    EXPECT_EQ(DatabaseCaption("postgresql:///clinic?host=/run/postgresql"),
        "数据：服务器 /run/postgresql:5432 数据库 clinic");
}

} // namespace
