/*
 * Tests the drug catalog logic: category checks and lists, loading a category's drugs into a
 * DataSet, filling input codes, preparing a drug for save and adding drugs to prescription lines,
 * plus number reading, range messages, money and quantity display and the maintenance buttons.
 * Each TEST_P case runs on the CatalogDatabase fixture, whose SetUp opens a fresh clinic database
 * for one engine and seeds fixed categories and drugs. The plain TEST cases need no database. The
 * instantiation at the end runs every fixture case once for each engine from enginesUnderTest().
 */
#include "clinic/catalog/CategoryOps.h"
#include "clinic/catalog/InventoryOps.h"
#include "clinic/common/InputCode.h"
#include "tests/support/ClinicTestDatabases.h"
#include "platform/text/NumberText.h"
#include "clinic/common/MaintenanceStates.h"
#include "clinic/db/ClinicSchema.h"
#include "platform/data/DataSet.h"

#include <gtest/gtest.h>

namespace {

// A clinic database with two 中药 categories, one 西药 category, one library
// category and a few drugs.
class CatalogDatabase : public ::testing::TestWithParam<TestEngine>
{
protected:
    // Seeds categories 1 and 4 as 中药, 2 as 西药 and 3 as 药方库. Two drugs go under '1' and one each
    // under '4' and '2'. One drug has an empty 类别ID, which the no-category cases below rely on.
    // syncIdCounters runs after the inserts with explicit IDs, so it sees them.
    void SetUp() override
    {
        REQUIRE_ENGINE(GetParam());
        fresh.emplace(GetParam());
        db = fresh->open();
        db.execScript(
            "insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '解表药'), (2, '西药', '抗生素'),"
            " (3, '药方库', '经方'), (4, '中药', '补益药');"
            "insert into 药品表 (类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码) values"
            " ('1', '麻黄', '10g', '克', 0.5, 100, 'MH'),"
            " ('1', '桂枝', '10g', '克', 0.3, 50, 'GZ'),"
            " ('4', '人参', '5g', '克', 12, 3, 'RS'),"
            " ('2', '阿莫西林', '0.25g', '盒', 18.5, 20, 'AMXL'),"
            " ('', '无类别', '', '', 1, 1, 'WLB');");
        syncIdCounters(db);
    }

    // Held in an optional because it can only be built inside SetUp, once GetParam gives the
    // engine. It lives as long as the test, so db stays backed by it.
    std::optional<FreshClinicDatabase> fresh;
    // The in-memory database only gives the member a starting value. SetUp replaces it with
    // fresh->open() before any test body runs.
    Database db = Database::openInMemory();
};

// An empty message means the category may be saved. The class is checked first, so an empty class
// gives the class message even when the name is empty too. A name of blanks passes.
TEST(CategorySaveCheck, ClassFirstThenNameTakenAsTyped)
{
    struct Case
    {
        const char* categoryClass;
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"", "解表药", "请选择中药还是西药"},
        {"", "", "请选择中药还是西药"},
        {"中药", "", "请输入一级科目名"},
        {"西药", "  ", ""}, // blanks are a name
        {"药方库", "经方", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkCategoryBeforeSave(QString::fromUtf8(c.categoryClass), QString::fromUtf8(c.name)),
            QString::fromUtf8(c.message))
            << c.categoryClass << "/" << c.name;
}

// The drug editor lists the three 中药 and 西药 categories (IDs 1, 2 and 4) and leaves the class free.
// The library editor lists only ID 3 and fixes the class to kLibraryClass.
TEST_P(CatalogDatabase, EditorListsHoldOnlyTheirClasses)
{
    DataSet drugCategories;
    drugCategories.open(db, drugCategoryEditorKind().sql);
    EXPECT_EQ(drugCategories.rowCount(), 3);
    DataSet libraryCategories;
    libraryCategories.open(db, libraryCategoryEditorKind().sql);
    ASSERT_EQ(libraryCategories.rowCount(), 1);
    EXPECT_EQ(libraryCategories.text("一级科目名"), QStringLiteral("经方"));
    EXPECT_TRUE(drugCategoryEditorKind().fixedClass.isEmpty());
    EXPECT_EQ(libraryCategoryEditorKind().fixedClass, kLibraryClass);
}

// After the update, the 西药 list holds ID 2 and then ID 4, so 补益药 is its second row.
// categoryClassOf gives an empty class for an unknown ID, and for an ID text carrying an SQL
// condition.
TEST_P(CatalogDatabase, CategoryOfADrugPageFollowsItsClass)
{
    // Moving a category from 中药 to 西药 moves its drugs to the other page,
    // since drugs refer to the category by ID only.
    db.execute("update 类别表 set 类别名称='西药' where ID=4");
    const RowSet western = db.query(categoryListSql(kWesternDrugClass));
    ASSERT_EQ(western.size(), 2);
    EXPECT_EQ(western[1].text("一级科目名"), QStringLiteral("补益药"));
    EXPECT_EQ(categoryClassOf(db, "4"), kWesternDrugClass);
    EXPECT_EQ(categoryClassOf(db, "99"), QString());
    EXPECT_EQ(categoryClassOf(db, "1 or 1=1"), QString());
}

// Each hostile ID must match no row in either query, rather than breaking the SQL or matching
// every row.
TEST_P(CatalogDatabase, QuotesInIdsNeitherBreakNorWidenTheQueries)
{
    for (const QString& hostile : {QStringLiteral("1' or '1'='1"), QStringLiteral("'"), QStringLiteral("中药' --")}) {
        EXPECT_EQ(db.query(drugsOfCategorySql(hostile)).size(), 0) << hostile.toStdString();
        EXPECT_EQ(db.query(categoryListSql(hostile)).size(), 0) << hostile.toStdString();
    }
}

// loadDrugsOfCategory returns the category it made current and points the DataSet's writes at 药品表.
// Category "1" yields 麻黄 and 桂枝.
TEST_P(CatalogDatabase, LoadingACategoryShowsItsDrugsAndNamesItCurrent)
{
    DataSet drugs;
    EXPECT_EQ(loadDrugsOfCategory(db, drugs, "1"), QStringLiteral("1"));
    EXPECT_EQ(drugs.rowCount(), 2);
    EXPECT_EQ(drugs.writeTable(), QStringLiteral("药品表"));

    // No category (an empty list): the drugs without one, and no current category.
    EXPECT_EQ(loadDrugsOfCategory(db, drugs, ""), QString());
    ASSERT_EQ(drugs.rowCount(), 1);
    EXPECT_EQ(drugs.text("药品名"), QStringLiteral("无类别"));
}

// The first load fills the DataSet, so the second, failing load must also empty it. It must return
// an empty category rather than keep the old one or throw.
TEST_P(CatalogDatabase, AFailedLoadIsSwallowedAndLeavesNoCurrentCategory)
{
    DataSet drugs;
    loadDrugsOfCategory(db, drugs, "1");
    db.execScript("drop table 药品表");
    QString current = QStringLiteral("unchanged");
    EXPECT_NO_THROW(current = loadDrugsOfCategory(db, drugs, "1"));
    EXPECT_EQ(current, QString());
    EXPECT_EQ(drugs.rowCount(), 0);
}

// Each case appends a new row to a freshly loaded DataSet. The name is trimmed before the code is
// made, and a code of blanks counts as missing. A typed code, even in lower case, stays unchanged.
TEST_P(CatalogDatabase, InputCodeIsFilledOnlyWhenMissing)
{
    struct Case
    {
        const char* name;
        const char* typedCode;
        const char* stored;
    };
    const Case cases[] = {
        {"甘草", "", "GC"},
        {"  甘草 ", "", "GC"},
        {"甘草", "   ", "GC"},
        {"甘草", "gcx", "gcx"}, // a typed code is kept as typed
        {"   ", "", ""},        // a name of blanks fills nothing
        {"", "", ""},
    };
    for (const Case& c : cases) {
        DataSet drugs;
        loadDrugsOfCategory(db, drugs, "1");
        drugs.append();
        drugs.setValue("药品名", QString::fromUtf8(c.name));
        drugs.setValue("输入码", QString::fromUtf8(c.typedCode));
        fillMissingInputCode(drugs);
        EXPECT_EQ(drugs.text("输入码"), QString::fromUtf8(c.stored)) << c.name << "/" << c.typedCode;
    }
}

// A row shown in Browse state keeps its null code, and the DataSet is not put into editing by the
// call.
TEST_P(CatalogDatabase, InputCodeIsLeftAloneWhileBrowsing)
{
    db.execute("update 药品表 set 输入码=null where 药品名='麻黄'");
    DataSet drugs;
    loadDrugsOfCategory(db, drugs, "1");
    ASSERT_TRUE(drugs.locate("药品名", "麻黄"));
    fillMissingInputCode(drugs);
    EXPECT_EQ(drugs.text("输入码"), QString());
    EXPECT_EQ(drugs.state(), DataSet::State::Browse);
}

// The row's 类别ID is set to "1", but the saved row holds the shown category "4". The blank code is
// filled from the name, as InputCodeOf makes it.
TEST_P(CatalogDatabase, SavingFilesTheDrugUnderTheShownCategory)
{
    DataSet drugs;
    const QString current = loadDrugsOfCategory(db, drugs, "4");
    ASSERT_TRUE(drugs.locate("药品名", "人参"));
    drugs.edit();
    drugs.setValue("类别ID", "1"); // whatever the row said before
    drugs.setValue("输入码", "");
    ASSERT_EQ(prepareDrugForSave(drugs, current), QString());
    drugs.post();
    const RowSet stored = db.query("select * from 药品表 where 药品名='人参'");
    EXPECT_EQ(stored[0].text("类别ID"), QStringLiteral("4"));
    EXPECT_EQ(stored[0].text("输入码"), InputCodeOf("人参"));
}

// With no current category the save is refused with the refresh message. The typed row stays in
// Insert state, its code is not filled and nothing reaches 药方从表's neighbour 药品表.
TEST_P(CatalogDatabase, SavingWithoutACategoryAsksForARefreshAndKeepsTheTypedRow)
{
    DataSet drugs;
    const QString current = loadDrugsOfCategory(db, drugs, "");
    drugs.append();
    drugs.setValue("药品名", "新药");
    EXPECT_EQ(prepareDrugForSave(drugs, current), QStringLiteral("数据已变化，请先刷新。"));
    EXPECT_EQ(drugs.state(), DataSet::State::Insert);
    EXPECT_EQ(drugs.text("药品名"), QStringLiteral("新药"));
    EXPECT_EQ(drugs.text("输入码"), QString());
    EXPECT_EQ(db.scalar("select count(*) from 药品表 where 药品名='新药'").toInt(), 0);
}

// Each call appends one line from the current drug, with quantity 1, and posts it, so the DataSet
// ends in Browse. Nothing is written to 药方从表 in the database.
TEST_P(CatalogDatabase, AddingToAPrescriptionAppendsOnePostedLinePerPress)
{
    DataSet drugs;
    loadDrugsOfCategory(db, drugs, "1");
    ASSERT_TRUE(drugs.locate("药品名", "桂枝"));
    DataSet lines;
    lines.openInMemory({"药品名", "规格", "单位", "数量"});
    appendPrescriptionLines(lines, {drugLineFields(drugs)});
    appendPrescriptionLines(lines, {drugLineFields(drugs)});
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_EQ(lines.state(), DataSet::State::Browse);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(valueText(lines.valueAt(row, "药品名")), QStringLiteral("桂枝"));
        EXPECT_EQ(valueText(lines.valueAt(row, "规格")), QStringLiteral("10g"));
        EXPECT_EQ(valueText(lines.valueAt(row, "单位")), QStringLiteral("克"));
        EXPECT_EQ(valueDecimal(lines.valueAt(row, "数量")), Decimal4::fromInteger(1));
    }
    EXPECT_EQ(db.scalar("select count(*) from 药方从表").toInt(), 0);
}

// The three lines are appended in order. The bad quantity on the second throws LineQuantityError
// naming that drug, so only the first line stays, posted.
TEST(PrescriptionLineFields, ALineWhoseQuantityIsNotANumberIsRefusedAndTheLinesBeforeItStay)
{
    DataSet lines;
    lines.openInMemory({"药品名", "规格", "单位", "数量"});
    const QList<LineFields> fields{{"黄芪", "", "30", "克"}, {"当归", "", "1..2", "克"}, {"川芎", "", "6", "克"}};
    try {
        appendPrescriptionLines(lines, fields);
        FAIL() << "a quantity that is not a number must be refused";
    } catch (const LineQuantityError& error) {
        EXPECT_TRUE(error.message().contains("当归")) << error.message().toStdString();
    }
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(valueText(lines.valueAt(0, "药品名")), QStringLiteral("黄芪"));
    EXPECT_EQ(lines.state(), DataSet::State::Browse);

    // Typed in the drug picker: full-width digits read, a comma or a
    // quantity beyond the bounds of 数量 does not.
    appendPrescriptionLines(lines, {{"川芎", "", "６", "克"}});
    // The full-width 6 is read and lands as the second row.
    EXPECT_EQ(valueDecimal(lines.valueAt(1, "数量")), Decimal4::fromInteger(6));
    for (const char* quantity : {"1,5", "100000"}) {
        try {
            // The drug name "%1" checks that the message keeps it as written, as the startsWith
            // below expects.
            appendPrescriptionLines(lines, {{"%1", "", quantity, "克"}});
            ADD_FAILURE() << quantity << " was taken";
        } catch (const LineQuantityError& error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("药品【%1】的数量“") + quantity)) << quantity;
        }
    }
    EXPECT_EQ(lines.rowCount(), 2);
}

// One plain decimal number: what a user may type into any number box. A
// thousands separator used to be dropped ("1,5" read as 15), a second point
// ignored and full-width digits lost; each is now a number or no number.
TEST(NumberText, ReadsOnePlainNumberAndRefusesTheRest)
{
    // Each text must read with negatives allowed. With negatives refused, a text must read exactly
    // when its value is not negative. Full-width digits and points, the ideographic full stop and
    // both minus forms count.
    const std::pair<const char*, const char*> numbers[] = {
        {"12", "12"},
        {" 12.5 ", "12.5"},
        {"\t0.5\u3000", "0.5"},
        {"０", "0"},
        {"１２．５", "12.5"},
        {"１２。５", "12.5"},
        {"3.", "3"},
        {".5", "0.5"},
        {"-2", "-2"},
        {"－2", "-2"},
        {"−2.5", "-2.5"},
    };
    for (const auto& [text, value] : numbers) {
        const std::optional<Decimal4> read = readPlainNumber(QString::fromUtf8(text), true);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(*read, *Decimal4::parse(QString::fromLatin1(value))) << text;
        // A minus only where a negative is allowed.
        EXPECT_EQ(readPlainNumber(QString::fromUtf8(text), false).has_value(), *read >= Decimal4()) << text;
    }
    // Refused texts: group separators, a second point, an exponent, an inner blank, a currency
    // sign, a misplaced or doubled sign, a lone sign or point, blank input, and a value too large
    // for Decimal4.
    const char* const noNumbers[] = {
        "1,5", "1，5", "1,500", "1.5.5", "1e3", "1 5", "￥1,234.50", "2-", "--2", "12a", "-", ".", "", "   ",
        "99999999999999999999999", // beyond what an amount holds
    };
    for (const char* text : noNumbers)
        EXPECT_FALSE(readPlainNumber(QString::fromUtf8(text), true).has_value()) << text;
}

// The checks come in a fixed order. A non-number beats everything, a negative sign beats the
// bounds (-1 for 剂数, whose minimum is 1), and a fraction beats the bounds for 剂数 (2.5). Only an
// integer within 1 to 9999 gives the range message, as 0 and 10000 do. Messages quote the text as
// typed.
TEST(NumberText, ProblemsNameTheBoxAndTheRange)
{
    const NumberRange quantity{*Decimal4::parse("-99999.9999"), *Decimal4::parse("99999.9999")};
    const NumberRange doses{Decimal4::fromInteger(1), Decimal4::fromInteger(9999), true};
    const NumberRange fee{Decimal4(), *Decimal4::parse("99999999.99"), false, 2};
    struct Case
    {
        const char* box;
        NumberRange range;
        const char* text;
        const char* message; // empty: the text reads within range
    };
    const Case cases[] = {
        {"数量", quantity, "99999.9999", ""},
        {"数量", quantity, "-99999.9999", ""},
        {"数量", quantity, "100000", "“数量”必须在-99999.9999到99999.9999之间，现在是“100000”。"},
        {"数量", quantity, "1,5", "“数量”必须是一个数字（如 12 或 0.5，不带逗号），现在是“1,5”。"},
        // More decimals than are kept are refused, never rounded away.
        {"数量", quantity, "0.0005", ""},
        {"数量", quantity, "0.00004", "“数量”最多有4位小数，现在是“0.00004”。"},
        {"剂数", doses, "1.00001", "“剂数”必须是整数，现在是“1.00001”。"},
        {"挂号费", fee, "5.125", "“挂号费”最多有2位小数，现在是“5.125”。"},
        {"挂号费", fee, "5．10", ""},
        {"剂数", doses, "9999", ""},
        {"剂数", doses, "１２", ""},
        {"剂数", doses, "0", "“剂数”必须在1到9999之间，现在是“0”。"},
        {"剂数", doses, "10000", "“剂数”必须在1到9999之间，现在是“10000”。"},
        {"剂数", doses, "2.5", "“剂数”必须是整数，现在是“2.5”。"},
        {"剂数", doses, "-1", "“剂数”不能是负数，现在是“-1”。"},
        {"挂号费", fee, "99999999.99", ""},
        {"挂号费", fee, "100000000", "“挂号费”必须在0到99999999.99之间，现在是“100000000”。"},
        {"挂号费", fee, "－5", "“挂号费”不能是负数，现在是“－5”。"},
        // The box's text may hold what a message would replace: shown as typed.
        {"其它费", fee, "%1 %2 %L1", "“其它费”必须是一个数字（如 12 或 0.5，不带逗号），现在是“%1 %2 %L1”。"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(numberProblem(QString::fromUtf8(c.box), text, c.range), QString::fromUtf8(c.message)) << c.text;
        EXPECT_EQ(readNumberInRange(text, c.range).has_value(), *c.message == '\0') << c.text;
    }
}

// yuanText rounds to two places, half up: 1234567.125 shows as .13 and 999.999 carries to
// ￥1,000.00. A negative sign goes before ￥. quantityText shows at least two decimals but keeps a
// third when present, as 0.125 shows.
TEST(NumberText, MoneyAndQuantityDisplay)
{
    EXPECT_EQ(yuanText(Decimal4::fromDouble(1234.5)), QStringLiteral("￥1,234.50"));
    EXPECT_EQ(yuanText(Decimal4::fromDouble(1234567.125)), QStringLiteral("￥1,234,567.13"));
    EXPECT_EQ(yuanText(Decimal4::fromDouble(-3)), QStringLiteral("-￥3.00"));
    EXPECT_EQ(yuanText(Decimal4()), QStringLiteral("￥0.00"));
    EXPECT_EQ(yuanText(Decimal4::fromDouble(999.999)), QStringLiteral("￥1,000.00"));
    EXPECT_EQ(quantityText(Decimal4()), QStringLiteral("0.00"));
    EXPECT_EQ(quantityText(Decimal4::fromDouble(12.5)), QStringLiteral("12.50"));
    EXPECT_EQ(quantityText(Decimal4::fromDouble(0.125)), QStringLiteral("0.125"));
}

// Browse enables the row buttons (add, remove, modify, refresh). Edit and Insert swap them for
// save and cancel and make the edit boxes writable. Inactive returns no states at all.
TEST(MaintenanceStates, ButtonsFollowTheRowSetState)
{
    const auto browse = maintenanceButtonStates(DataSet::State::Browse);
    ASSERT_TRUE(browse);
    EXPECT_TRUE(browse->add && browse->remove && browse->modify && browse->refresh);
    EXPECT_FALSE(browse->save || browse->cancel || browse->editsWritable);
    for (DataSet::State editing : {DataSet::State::Edit, DataSet::State::Insert}) {
        const auto s = maintenanceButtonStates(editing);
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->add || s->remove || s->modify || s->refresh);
        EXPECT_TRUE(s->save && s->cancel && s->editsWritable);
    }
    EXPECT_FALSE(maintenanceButtonStates(DataSet::State::Inactive)); // keep what is shown
}

// engineName gives each instantiation a readable suffix per engine.
INSTANTIATE_TEST_SUITE_P(Engines, CatalogDatabase, ::testing::ValuesIn(enginesUnderTest()), engineName);

} // namespace
