// The calculator's content: the database built from data/calculator must
// hold every key its lookups use, follow the classical rules of the five
// movements and six qi, and quote the 素问 faithfully. Also the builder's
// handling of malformed sources.
#include "calculator/tools/ContentSources.h"

#include "platform/db/Database.h"
#include "platform/text/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Stems and branches are listed in cycle order. The parity check in
// SixtyYearsCarryTheClassicalLabels compares their indexes in these strings.
const QString kStems = u"甲乙丙丁戊己庚辛壬癸"_s;
const QString kBranches = u"子丑寅卯辰巳午未申酉戌亥"_s;
// namesElement counts a text as naming an element when it holds any one of these five characters.
const QString kElements = u"金木水火土"_s;
// These are the YUN and QI grid columns, in the order cells() reads them. In the qi tests,
// guest[2] is 气三 and guest[5] is 终气.
const QStringList kMovementColumns = {u"初运"_s, u"二运"_s, u"三运"_s, u"四运"_s, u"终运"_s};
const QStringList kQiColumns = {u"初气"_s, u"气二"_s, u"气三"_s, u"气四"_s, u"气五"_s, u"终气"_s};

// The content database, built once from the sources for all tests here.
class Content : public ::testing::Test
{
protected:
    // The database is built once per suite, and every TEST_F reads the same in-memory copy, so no
    // test here may change it. The empty third argument lets no source be missing, as
    // MissingFileIsAnErrorUnlessAllowed shows.
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<Database>(Database::openInMemory());
        loadContent(*s_db, QStringLiteral(CONTENT_DIR), {});
    }
    static void TearDownTestSuite() { s_db.reset(); }

    static Database& db() { return *s_db; }
    static RowSet rows(const QString& sql, const QList<QVariant>& params = {}) { return db().query(sql, params); }
    // Exactly one YUN row must match the kind and stem. On any other count the failure is
    // recorded, but the helper still returns firstOrEmpty() so the caller's own checks go on and
    // report too.
    static Row yunRow(const QString& kind, QChar stem)
    {
        const RowSet found = rows(u"select * from YUN where 属性=? and 年干=?"_s, {kind, QString(stem)});
        EXPECT_EQ(found.size(), 1) << kind.toStdString() << " " << QString(stem).toStdString();
        return found.firstOrEmpty();
    }
    static Row qiRow(const QString& kind, QChar branch)
    {
        const RowSet found = rows(u"select * from QI where 属性=? and 年支=?"_s, {kind, QString(branch)});
        EXPECT_EQ(found.size(), 1) << kind.toStdString() << " " << QString(branch).toStdString();
        return found.firstOrEmpty();
    }
    static QStringList cells(const Row& row, const QStringList& columns)
    {
        QStringList out;
        for (const QString& c : columns)
            out << row.text(c);
        return out;
    }
    // Only a count of exactly one passes, so a duplicated key fails just as a missing one does.
    static bool hasKey(const QString& table, const QString& column, const QString& key)
    {
        return db().scalar(u"select count(*) from %1 where %2=?"_s.arg(table, column), {key}).toInt() == 1;
    }
    static bool namesElement(const QString& text)
    {
        for (QChar e : kElements)
            if (text.contains(e))
                return true;
        return false;
    }

    static std::unique_ptr<Database> s_db;
};
std::unique_ptr<Database> Content::s_db;

// ---------------------------------------------------------------- movements

struct StemCase
{
    QChar stem;
    QString yearMovement; // 十干化运, 太 for yang stems, 少 for yin stems
    QStringList host;     // 主运, 太少相生 from the year movement
    QStringList guest;    // 客运 as 六元正纪大论 lists the year
    QStringList guest2;   // 客运2, alternating from the year movement
};

// These are the two host sequences: 太少相生 starting from 太角 or from 少角, with 太 and 少 alternating
// through 角徵宫商羽.
const QStringList kHostFromTaiJiao = {u"太角木"_s, u"少徵火"_s, u"太宫土"_s, u"少商金"_s, u"太羽水"_s};
const QStringList kHostFromShaoJiao = {u"少角木"_s, u"太徵火"_s, u"少宫土"_s, u"太商金"_s, u"少羽水"_s};

// Yang stems have a 太 year movement and yin stems a 少 one. Guest starts at the year movement and
// follows the host cycle. For example, 甲 gives 太宫土, 少商金, 太羽水, 太角木, 少徵火. Guest2 instead alternates
// 太 and 少 strictly, giving 少角木, 太徵火 at the end. For 丁 and 壬 the year movement is the 角 itself, so
// all three rows equal their host sequence.
const std::vector<StemCase> kStemCases = {
    {u'甲', u"太宫土"_s, kHostFromTaiJiao, {u"太宫土"_s, u"少商金"_s, u"太羽水"_s, u"太角木"_s, u"少徵火"_s},
        {u"太宫土"_s, u"少商金"_s, u"太羽水"_s, u"少角木"_s, u"太徵火"_s}},
    {u'乙', u"少商金"_s, kHostFromTaiJiao, {u"少商金"_s, u"太羽水"_s, u"太角木"_s, u"少徵火"_s, u"太宫土"_s},
        {u"少商金"_s, u"太羽水"_s, u"少角木"_s, u"太徵火"_s, u"少宫土"_s}},
    {u'丙', u"太羽水"_s, kHostFromTaiJiao, {u"太羽水"_s, u"太角木"_s, u"少徵火"_s, u"太宫土"_s, u"少商金"_s},
        {u"太羽水"_s, u"少角木"_s, u"太徵火"_s, u"少宫土"_s, u"太商金"_s}},
    {u'丁', u"少角木"_s, kHostFromShaoJiao, kHostFromShaoJiao, kHostFromShaoJiao},
    {u'戊', u"太徵火"_s, kHostFromShaoJiao, {u"太徵火"_s, u"少宫土"_s, u"太商金"_s, u"少羽水"_s, u"少角木"_s},
        {u"太徵火"_s, u"少宫土"_s, u"太商金"_s, u"少羽水"_s, u"太角木"_s}},
    {u'己', u"少宫土"_s, kHostFromShaoJiao, {u"少宫土"_s, u"太商金"_s, u"少羽水"_s, u"少角木"_s, u"太徵火"_s},
        {u"少宫土"_s, u"太商金"_s, u"少羽水"_s, u"太角木"_s, u"少徵火"_s}},
    {u'庚', u"太商金"_s, kHostFromShaoJiao, {u"太商金"_s, u"少羽水"_s, u"少角木"_s, u"太徵火"_s, u"少宫土"_s},
        {u"太商金"_s, u"少羽水"_s, u"太角木"_s, u"少徵火"_s, u"太宫土"_s}},
    {u'辛', u"少羽水"_s, kHostFromShaoJiao, {u"少羽水"_s, u"少角木"_s, u"太徵火"_s, u"少宫土"_s, u"太商金"_s},
        {u"少羽水"_s, u"太角木"_s, u"少徵火"_s, u"太宫土"_s, u"少商金"_s}},
    {u'壬', u"太角木"_s, kHostFromTaiJiao, kHostFromTaiJiao, kHostFromTaiJiao},
    {u'癸', u"少徵火"_s, kHostFromTaiJiao, {u"少徵火"_s, u"太宫土"_s, u"少商金"_s, u"太羽水"_s, u"太角木"_s},
        {u"少徵火"_s, u"太宫土"_s, u"少商金"_s, u"太羽水"_s, u"少角木"_s}},
};

// SCOPED_TRACE adds the stem to each failure in the loop. 岁运 is read from the 客运 row, and the
// other two rows of the stem are checked against it.
TEST_F(Content, EveryStemHasItsMovementsByTheClassicalRules)
{
    for (const StemCase& c : kStemCases) {
        SCOPED_TRACE(QString(c.stem).toStdString());
        const Row guest = yunRow(u"客运"_s, c.stem);
        EXPECT_EQ(guest.text(u"岁运"_s), c.yearMovement);
        EXPECT_EQ(cells(yunRow(u"主运"_s, c.stem), kMovementColumns), c.host);
        EXPECT_EQ(cells(guest, kMovementColumns), c.guest);
        EXPECT_EQ(cells(yunRow(u"客运2"_s, c.stem), kMovementColumns), c.guest2);
        // The grid shows 岁运 on every row of the stem; it must be the same text.
        EXPECT_EQ(yunRow(u"主运"_s, c.stem).text(u"岁运"_s), c.yearMovement);
        EXPECT_EQ(yunRow(u"客运2"_s, c.stem).text(u"岁运"_s), c.yearMovement);
    }
}

TEST_F(Content, MovementRowsAreExactlyTheExpectedOnes)
{
    // 公历, 交司 and 分析 are single rows shared by all stems. Each of the three movement kinds has one
    // row per stem, which makes ten.
    EXPECT_EQ(rows(u"select * from YUN where 属性='公历'"_s).size(), 1);
    EXPECT_EQ(rows(u"select * from YUN where 属性='交司'"_s).size(), 1);
    EXPECT_EQ(rows(u"select * from YUN where 属性='分析'"_s).size(), 1);
    for (const QString& kind : {u"主运"_s, u"客运"_s, u"客运2"_s})
        EXPECT_EQ(rows(u"select * from YUN where 属性=?"_s, {kind}).size(), 10) << kind.toStdString();
    EXPECT_EQ(cells(rows(u"select * from YUN where 属性='交司'"_s).firstOrEmpty(), kMovementColumns),
        (QStringList{u"大寒日交"_s, u"春分后十三日交"_s, u"芒种后十日交"_s, u"处暑后七日交"_s, u"立冬后四日交"_s}));
}

// The statement the main window sends for a year, with "order" quoted.
TEST_F(Content, MovementGridQueryShowsTheRowsInOrder)
{
    // The union drops duplicate rows, and the quoted "order" column alone places them. The three
    // rows of stem 癸 must come between 交司 and 分析, in the order 主运, 客运, 客运2.
    const RowSet grid = rows(u"select * from (select * from yun where 属性='公历'union select * from yun where "
                             "属性='交司'union select * from yun where 年干='癸'union select * from yun where "
                             "属性='分析')as www order by www.\"order\""_s);
    QStringList kinds;
    for (const Row& row : grid.rows)
        kinds << row.text(u"属性"_s);
    EXPECT_EQ(kinds, (QStringList{u"公历"_s, u"交司"_s, u"主运"_s, u"客运"_s, u"客运2"_s, u"分析"_s}));
}

TEST_F(Content, EveryColouredMovementCellHasItsKeyAndElement)
{
    const RowSet movementRows = rows(u"select * from YUN where 属性 in ('主运','客运','客运2')"_s);
    // This is 3 kinds × 10 stems = 30 rows. Each of their five cells must be a key of 五运胜复 and
    // must name an element for its colour.
    ASSERT_EQ(movementRows.size(), 30);
    for (const Row& row : movementRows.rows)
        for (const QString& text : cells(row, kMovementColumns)) {
            EXPECT_TRUE(hasKey(u"五运胜复"_s, u"五运"_s, text)) << text.toStdString();
            EXPECT_TRUE(namesElement(text)) << text.toStdString();
        }
}

// The whole-year analysis replaces every 太 and 少 of the year movement by 平
// for a balanced year; both forms must be keys, and no other character of
// the text may be touched by that replacement.
TEST_F(Content, EveryYearMovementAndItsBalancedFormHaveKeys)
{
    for (const Row& row : rows(u"select distinct 岁运 from YUN where 属性='客运'"_s).rows) {
        const QString movement = row.text(u"岁运"_s);
        SCOPED_TRACE(movement.toStdString());
        // Exactly one 太 or 少 means the replacement below changes one character. For example, 太宫土
        // becomes 平宫土, and that must also be a key.
        EXPECT_EQ(movement.count(u'太') + movement.count(u'少'), 1);
        EXPECT_TRUE(namesElement(movement));
        EXPECT_TRUE(hasKey(u"五运胜复"_s, u"五运"_s, movement));
        QString balanced = movement;
        balanced.replace(u'太', u'平').replace(u'少', u'平');
        EXPECT_TRUE(hasKey(u"五运胜复"_s, u"五运"_s, balanced)) << balanced.toStdString();
    }
    // The ten 太 and 少 forms filling the movement cells plus the five 平 forms make 15. Since each
    // of those keys matches exactly one row, the table can hold no other row.
    EXPECT_EQ(db().scalar(u"select count(*) from 五运胜复"_s).toInt(), 15);
}

TEST_F(Content, MovementTextsAreComplete)
{
    // Each of the 15 rows needs all four texts, and the failure message names the row and the
    // column.
    for (const Row& row : rows(u"select * from 五运胜复"_s).rows)
        for (const QString& column : {u"三气之纪"_s, u"胜"_s, u"复"_s, u"郁发"_s})
            EXPECT_FALSE(row.text(column).isEmpty())
                << row.text(u"五运"_s).toStdString() << " " << column.toStdString();
}

// ---------------------------------------------------------------- qi

struct BranchCase
{
    // Branches six apart share their 司天 and 在泉, for example 子 and 午.
    QChar branch;
    QString sitian;
    QString zaiquan;
};

const std::vector<BranchCase> kBranchCases = {
    {u'子', u"少阴君火"_s, u"阳明燥金"_s},
    {u'丑', u"太阴湿土"_s, u"太阳寒水"_s},
    {u'寅', u"少阳相火"_s, u"厥阴风木"_s},
    {u'卯', u"阳明燥金"_s, u"少阴君火"_s},
    {u'辰', u"太阳寒水"_s, u"太阴湿土"_s},
    {u'巳', u"厥阴风木"_s, u"少阳相火"_s},
    {u'午', u"少阴君火"_s, u"阳明燥金"_s},
    {u'未', u"太阴湿土"_s, u"太阳寒水"_s},
    {u'申', u"少阳相火"_s, u"厥阴风木"_s},
    {u'酉', u"阳明燥金"_s, u"少阴君火"_s},
    {u'戌', u"太阳寒水"_s, u"太阴湿土"_s},
    {u'亥', u"厥阴风木"_s, u"少阳相火"_s},
};

// The order in which the guest qi follow each other: one yin, two yin, three
// yin, one yang, two yang, three yang.
const QStringList kGuestOrder
    = {u"厥阴风木"_s, u"少阴君火"_s, u"太阴湿土"_s, u"少阳相火"_s, u"阳明燥金"_s, u"太阳寒水"_s};

TEST_F(Content, EveryBranchHasItsGuestQi)
{
    for (const BranchCase& c : kBranchCases) {
        SCOPED_TRACE(QString(c.branch).toStdString());
        // 司天 stands in the third column (气三) and 在泉 in the last (终气), which matches the marks of
        // the 司天在泉 row.
        const QStringList guest = cells(qiRow(u"客气"_s, c.branch), kQiColumns);
        EXPECT_EQ(guest[2], c.sitian);
        EXPECT_EQ(guest[5], c.zaiquan);
        // The six cells must follow kGuestOrder cyclically from the first. For 子, guest[0] is 太阳寒水
        // (index 5), so the row runs 太阳寒水, 厥阴风木, 少阴君火, 太阴湿土, 少阳相火, 阳明燥金. This puts 司天 少阴君火 at step
        // 2 and 在泉 阳明燥金 at step 5.
        const qsizetype first = kGuestOrder.indexOf(guest[0]);
        ASSERT_GE(first, 0);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(guest[k], kGuestOrder[(first + k) % 6]) << "step " << k;
    }
}

TEST_F(Content, HostQiIsTheSameSixEveryYear)
{
    const RowSet host = rows(u"select * from QI where 属性='主气'"_s);
    ASSERT_EQ(host.size(), 1);
    // The host order is not kGuestOrder: 少阳相火 comes before 太阴湿土 here.
    EXPECT_EQ(cells(host[0], kQiColumns),
        (QStringList{u"厥阴风木"_s, u"少阴君火"_s, u"少阳相火"_s, u"太阴湿土"_s, u"阳明燥金"_s, u"太阳寒水"_s}));
    const RowSet marks = rows(u"select * from QI where 属性='司天在泉'"_s);
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0].text(u"气三"_s), u"司天"_s);
    EXPECT_EQ(marks[0].text(u"终气"_s), u"在泉"_s);
}

TEST_F(Content, QiGridQueryShowsTheRowsInOrder)
{
    // Both 客气 and 分析 are limited to branch 巳, so exactly one row of each kind follows the four
    // shared rows.
    const RowSet grid = rows(u"select * from (select * from qi where 属性='公历'union select * from qi where "
                             "属性='交司'union select * from qi where 属性='司天在泉'union select * from qi where "
                             "属性='主气'union select * from qi where (属性='客气' or 属性='分析') and (年支='巳'))as "
                             "www order by www.\"order\""_s);
    QStringList kinds;
    for (const Row& row : grid.rows)
        kinds << row.text(u"属性"_s);
    EXPECT_EQ(kinds, (QStringList{u"公历"_s, u"交司"_s, u"司天在泉"_s, u"主气"_s, u"客气"_s, u"分析"_s}));
}

TEST_F(Content, EveryQiCellHasItsKeyAndElement)
{
    const RowSet qiRows = rows(u"select * from QI where 属性 in ('主气','客气')"_s);
    // This is the one 主气 row plus twelve 客气 rows, one for each branch.
    ASSERT_EQ(qiRows.size(), 13);
    for (const Row& row : qiRows.rows)
        for (const QString& text : cells(row, kQiColumns)) {
            EXPECT_TRUE(hasKey(u"六气胜复"_s, u"六气"_s, text)) << text.toStdString();
            EXPECT_TRUE(namesElement(text)) << text.toStdString();
        }
    // The analysis row is coloured too: each cell names the element it is about.
    for (const Row& row : rows(u"select * from QI where 属性='分析'"_s).rows)
        for (const QString& text : cells(row, kQiColumns))
            EXPECT_TRUE(namesElement(text)) << text.toStdString();
}

TEST_F(Content, EverySitianAndZaiquanHasItsRow)
{
    // Six qi, each either as 司天 or as 在泉, make 12. Below, each branch's 气三 must find its 司天 row
    // and its 终气 its 在泉 row, each with both texts filled.
    EXPECT_EQ(db().scalar(u"select count(*) from 司天在泉"_s).toInt(), 12);
    for (const BranchCase& c : kBranchCases) {
        const Row guest = qiRow(u"客气"_s, c.branch);
        for (const auto& [position, column] : {std::pair{u"司天"_s, u"气三"_s}, std::pair{u"在泉"_s, u"终气"_s}}) {
            const RowSet found
                = rows(u"select * from 司天在泉 where 司天在泉=? and 三阴三阳=?"_s, {position, guest.text(column)});
            ASSERT_EQ(found.size(), 1) << position.toStdString() << " " << guest.text(column).toStdString();
            EXPECT_FALSE(found[0].text(u"淫胜"_s).isEmpty());
            EXPECT_FALSE(found[0].text(u"治则"_s).isEmpty());
        }
    }
}

// The analysis window reads the clicked column of these rows; each needs a
// text in every column, for every branch.
TEST_F(Content, QiAnalysisRowsAreCompleteForEveryBranch)
{
    // That is six kinds × twelve branches. qiRow also fails whenever a kind lacks its row for a
    // branch or has two.
    for (const QString& kind :
        {u"客气"_s, u"分析"_s, u"司天客主分析"_s, u"在泉客主分析"_s, u"客气治则"_s, u"运气合治"_s})
        for (QChar branch : kBranches)
            for (const QString& text : cells(qiRow(kind, branch), kQiColumns))
                EXPECT_FALSE(text.isEmpty()) << kind.toStdString() << " " << QString(branch).toStdString();
    const RowSet hostRules = rows(u"select * from QI where 属性='主气治则'"_s);
    ASSERT_EQ(hostRules.size(), 1);
    for (const QString& text : cells(hostRules[0], kQiColumns))
        EXPECT_FALSE(text.isEmpty());
}

// ---------------------------------------------------------------- the sixty years

QSet<QString> labelsOf(const QString& name)
{
    QSet<QString> labels;
    // Splits a name on 、 and on full-width parentheses. For example, "天符、岁会（太乙天符）" gives {天符, 岁会,
    // 太乙天符}, and empty pieces are dropped.
    for (const QString& part : name.split(QRegularExpression(u"[、（）]"_s), Qt::SkipEmptyParts))
        labels.insert(part);
    return labels;
}

TEST_F(Content, SixtyYearsCarryTheClassicalLabels)
{
    const RowSet years = rows(u"select * from 甲子表"_s);
    ASSERT_EQ(years.size(), 60);
    QHash<QString, QStringList> yearsWith;
    QSet<QString> labelled;
    for (const Row& row : years.rows) {
        // The year is the stem followed by the branch, for example 甲子, and that key is used for
        // every comparison below.
        const QString year = row.text(u"天干"_s) + row.text(u"地支"_s);
        // Stem and branch of one year of the cycle share their parity.
        EXPECT_EQ(kStems.indexOf(row.text(u"天干"_s)) % 2, kBranches.indexOf(row.text(u"地支"_s)) % 2)
            << year.toStdString();
        bool any = false;
        for (const QString& label : labelsOf(row.text(u"运气同化或异化名称"_s))) {
            yearsWith[label] << year;
            // Only these five labels count as 运气同化. The relation names (顺化, 天刑, 小逆, 不和) are still
            // collected in yearsWith but do not set any.
            if (label == u"天符"_s || label == u"岁会"_s || label == u"同天符"_s || label == u"同岁会"_s
                || label == u"太乙天符"_s)
                any = true;
        }
        if (any)
            labelled.insert(year);
        EXPECT_EQ(row.text(u"运气同化或异化字样"_s), any ? u"运气同化"_s : u"运气异化"_s) << year.toStdString();
    }
    auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    EXPECT_EQ(sorted(yearsWith[u"天符"_s]),
        sorted({u"己丑"_s, u"己未"_s, u"乙卯"_s, u"乙酉"_s, u"丙辰"_s, u"丙戌"_s, u"丁巳"_s, u"丁亥"_s, u"戊子"_s,
            u"戊午"_s, u"戊寅"_s, u"戊申"_s}));
    EXPECT_EQ(sorted(yearsWith[u"岁会"_s]),
        sorted({u"丁卯"_s, u"戊午"_s, u"乙酉"_s, u"丙子"_s, u"甲辰"_s, u"甲戌"_s, u"己丑"_s, u"己未"_s}));
    EXPECT_EQ(
        sorted(yearsWith[u"同天符"_s]), sorted({u"甲辰"_s, u"甲戌"_s, u"壬寅"_s, u"壬申"_s, u"庚子"_s, u"庚午"_s}));
    EXPECT_EQ(
        sorted(yearsWith[u"同岁会"_s]), sorted({u"癸巳"_s, u"癸亥"_s, u"辛丑"_s, u"辛未"_s, u"癸卯"_s, u"癸酉"_s}));
    EXPECT_EQ(sorted(yearsWith[u"太乙天符"_s]), sorted({u"戊午"_s, u"乙酉"_s, u"己丑"_s, u"己未"_s}));
    // Adding the lists gives 12 + 8 + 6 + 6 = 32 years. The four 太乙天符 years are both 天符 and 岁会,
    // and 甲辰 and 甲戌 are both 岁会 and 同天符, so 32 − 4 − 2 = 26 distinct years.
    EXPECT_EQ(labelled.size(), 26);
    // The years of no label are named by the 司天 against the movement.
    for (const QString& name : {u"顺化"_s, u"天刑"_s, u"小逆"_s, u"不和"_s})
        EXPECT_FALSE(yearsWith[name].isEmpty()) << name.toStdString();
    // 34 = 60 − 26, the years that carry none of the five labels.
    EXPECT_EQ(yearsWith[u"顺化"_s].size() + yearsWith[u"天刑"_s].size() + yearsWith[u"小逆"_s].size()
            + yearsWith[u"不和"_s].size(),
        34);
}

// 运太过被司天所抑 (戊辰 戊戌: 水 over 火; 庚子 庚午 庚寅 庚申: 火 over 金) or
// 运不及得司天 (乙卯 乙酉 丁巳 丁亥 己丑 己未) or 年支方位 (丁卯 乙酉 己丑 己未 癸巳 辛亥)
// of the same element.
TEST_F(Content, BalancedYearsFollowTheTextbookMethod)
{
    // The three lists in the comment above name 2 + 4 + 6 and 6 years. 乙酉, 己丑 and 己未 appear in two
    // of them, so the expected set holds 15 distinct years.
    QStringList balanced;
    for (const Row& row : rows(u"select * from 甲子表 where 是否平气=1"_s).rows) {
        balanced << row.text(u"天干"_s) + row.text(u"地支"_s);
        EXPECT_TRUE(row.text(u"平气判断"_s).contains(u"为平气"_s));
    }
    balanced.sort();
    QStringList expected = {u"戊辰"_s, u"戊戌"_s, u"庚子"_s, u"庚午"_s, u"庚寅"_s, u"庚申"_s, u"乙卯"_s, u"乙酉"_s,
        u"丁巳"_s, u"丁亥"_s, u"己丑"_s, u"己未"_s, u"丁卯"_s, u"癸巳"_s, u"辛亥"_s};
    expected.sort();
    EXPECT_EQ(balanced, expected);
    // Every year not marked balanced must say 非平气, and every year needs all three analysis texts.
    for (const Row& row : rows(u"select * from 甲子表 where 是否平气=0"_s).rows)
        EXPECT_TRUE(row.text(u"平气判断"_s).contains(u"非平气"_s)) << row.text(u"天干"_s).toStdString();
    for (const Row& row : rows(u"select * from 甲子表"_s).rows)
        for (const QString& column : {u"运气同化或异化判断"_s, u"运气同治"_s, u"运气合治"_s})
            EXPECT_FALSE(row.text(column).isEmpty());
}

TEST_F(Content, GanDeFuPairsAreTheDeficientYearsWithTheirPartner)
{
    QStringList pairs;
    for (const Row& row : rows(u"select * from 天干合"_s).rows) {
        pairs << row.text(u"年干"_s) + row.text(u"日干"_s);
        EXPECT_FALSE(row.text(u"判断"_s).isEmpty());
    }
    pairs.sort();
    // Each deficient (yin) year stem pairs with the stem five places on in kStems. For example, 乙
    // (index 1) pairs with 庚 (6), and 己 (5) pairs with 甲 (0, after wrapping past 癸).
    QStringList expected = {u"乙庚"_s, u"丁壬"_s, u"己甲"_s, u"辛丙"_s, u"癸戊"_s};
    expected.sort();
    EXPECT_EQ(pairs, expected);
}

// ---------------------------------------------------------------- quotations

// The same reading for the copy of the classic and for our quotations:
// whitespace out, and the known defects of the copy's conversion to
// simplified characters mapped to one form.
QString normalised(QString text)
{
    // The same mapping runs on the copy and on each quoted part, so the two meet in one form
    // whichever side holds which character.
    text.remove(QRegularExpression(u"\\s+"_s));
    text.replace(u'∶', u'：');
    text.replace(u"营运"_s, u"运行"_s).replace(u'浓', u'厚').replace(u'著', u'着').replace(u'徵', u'征');
    text.replace(u"伊芳尹"_s, u"伊尹"_s)
        .replace(u"虎野狼"_s, u"虎狼"_s)
        .replace(u'瘛', u'螈')
        .replace(u"病人"_s, u"病患"_s);
    return text;
}

// Chapter title (without 篇第…) -> normalised text of the chapter.
QHash<QString, QString> classicChapters()
{
    QFile file(QStringLiteral(CLASSICS_FIXTURE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << CLASSICS_FIXTURE;
    QHash<QString, QString> chapters;
    QString current;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // A line starting with <篇名> opens a chapter. mid(4) skips that four-character tag, and the
        // title is cut before 篇第, so "上古天真论篇第一" becomes "上古天真论". Lines before the first title are
        // dropped. Later lines are normalised and appended with nothing between them, so a
        // quotation may run across lines of the copy.
        if (line.startsWith(u"<篇名>"_s)) {
            current = normalised(line.mid(4));
            current.truncate(current.indexOf(u"篇第"_s));
            continue;
        }
        if (!current.isEmpty())
            chapters[current] += normalised(line);
    }
    return chapters;
}

// Checks every 《素问·…》：“…” quotation of a text against the chapters, the
// parts between "……" in order; returns how many quotations it checked.
// The tables write every citation so; the help texts also cite in prose.
enum class Citations { AllQuoted, SomeInProse };
int checkQuotations(const QString& where, const QString& text, const QHash<QString, QString>& chapters,
    Citations citations = Citations::AllQuoted)
{
    static const QRegularExpression quotation(u"《素问·([^》]+)》：“([^”]*)”"_s);
    if (citations == Citations::AllQuoted) {
        // Every 《素问· must open a well-formed quotation. A citation missing its colon or quotation
        // marks would otherwise not match and be silently skipped.
        EXPECT_EQ(text.count(u"《素问·"_s), text.count(quotation)) << where.toStdString() << ": " << text.toStdString();
    }
    int checked = 0;
    for (const QRegularExpressionMatch& m : quotation.globalMatch(text)) {
        const QString chapter = m.captured(1);
        if (!chapters.contains(chapter)) {
            ADD_FAILURE() << where.toStdString() << ": no chapter " << chapter.toStdString();
            continue;
        }
        const QString& source = chapters[chapter];
        qsizetype from = 0;
        // The parts must appear in order, with each search starting where the previous part ended.
        // Leading and trailing punctuation is trimmed because quotations often cut a sentence. A
        // part that is only punctuation, such as the text around a leading ……, is skipped.
        for (QString part : m.captured(2).split(u"……"_s)) {
            part = normalised(part);
            while (!part.isEmpty() && u"，；。：？！、"_s.contains(part.front()))
                part.remove(0, 1);
            while (!part.isEmpty() && u"，；。：？！、"_s.contains(part.back()))
                part.chop(1);
            if (part.isEmpty())
                continue;
            const qsizetype at = source.indexOf(part, from);
            EXPECT_GE(at, 0) << where.toStdString() << ": " << chapter.toStdString() << ": " << part.toStdString();
            // from moves only on a match. After a missing part the next one is searched from the
            // last found place, so a single miss is reported once.
            if (at >= 0)
                from = at + part.size();
        }
        // The count includes quotations whose parts failed, but not those whose chapter is missing
        // from the copy.
        ++checked;
    }
    return checked;
}

TEST_F(Content, EveryQuotationIsInTheClassic)
{
    const QHash<QString, QString> chapters = classicChapters();
    // The fixture holds the seven chapters the content cites. A wrong count usually means a
    // changed title line.
    ASSERT_EQ(chapters.size(), 7);
    int checked = 0;
    for (const QString& table :
        {u"YUN"_s, u"QI"_s, u"五运胜复"_s, u"六气胜复"_s, u"甲子表"_s, u"天干合"_s, u"司天在泉"_s}) {
        const RowSet all = rows(u"select * from %1"_s.arg(table));
        // Every column of every row is scanned, so a quotation in any text column is checked.
        for (const Row& row : all.rows)
            for (int i = 0; i < row.columns().count(); ++i)
                checked += checkQuotations(table, valueText(row.at(i)), chapters);
    }
    // A positive total shows that the pattern matched quotations at all, rather than finding none
    // to fail on.
    EXPECT_GT(checked, 0);
}

// ---------------------------------------------------------------- help texts

// A help text as the program shows it: GBK, read whole.
QString helpText(const QString& name)
{
    QFile file(QStringLiteral(HELP_DIR) + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    // The help files are stored in GBK. Reading them as UTF-8 would garble every Chinese character
    // the checks look for.
    return decodeGbk(file.readAll());
}

// The introduction names the four relations of 司天 and year movement as the
// whole-year analysis does in each year's judgement (气生运 顺化, 运生气
// 小逆, 运克气 不和, 气克运 天刑), and its 岁会 are the eight years the table
// labels, after the classic's own rule.
TEST_F(Content, IntroductionAgreesWithTheSixtyYears)
{
    const QString text = helpText(u"中医学的运气学说.txt"_s);
    EXPECT_TRUE(
        text.contains(u"此外，岁运与司天之气还有生克关系：气生运为顺化，运生气为小逆，运克气为不和，气克运为天刑。"_s));

    const QString relation = u"(气生运|运生气|运克气|气克运)"_s;
    const QString name = u"(顺化|小逆|不和|天刑)"_s;
    QHash<QString, QString> named;
    // This maps each relation to the name the introduction gives it. The fixed sentence above plus
    // this size check of 4 make the introduction name each relation once.
    for (const QRegularExpressionMatch& m : QRegularExpression(relation + u"为"_s + name).globalMatch(text))
        named.insert(m.captured(1), m.captured(2));
    ASSERT_EQ(named.size(), 4);
    QSet<QString> seen;
    // A judgement names its relation, then some text up to a full-width parenthesis holding the
    // name, for example "气生运，…（顺化）". The name must be the one the introduction gives.
    const QRegularExpression judged(relation + u"，[^（；]*（"_s + name + u"）"_s);
    for (const Row& row : rows(u"select * from 甲子表"_s).rows) {
        const QString judgement = row.text(u"运气同化或异化判断"_s);
        const QRegularExpressionMatch m = judged.match(judgement);
        // 天符 years (movement and 司天 of one element) name no relation.
        if (!QRegularExpression(relation).match(judgement).hasMatch())
            continue;
        ASSERT_TRUE(m.hasMatch()) << judgement.toStdString();
        EXPECT_EQ(named.value(m.captured(1)), m.captured(2)) << judgement.toStdString();
        seen.insert(m.captured(1));
    }
    // All four relations must occur among the sixty years, so each name in the introduction is
    // used somewhere in the table.
    EXPECT_EQ(seen.size(), 4);

    // This takes the list after "六十年中共八年：" up to the first ；, split on 、, and compares it, sorted,
    // with the years the table labels 岁会.
    const QRegularExpressionMatch eight = QRegularExpression(u"岁会：[^\\n]*六十年中共八年：([^；]+)；"_s).match(text);
    ASSERT_TRUE(eight.hasMatch());
    QStringList helpYears = eight.captured(1).split(u'、');
    QStringList labelled;
    for (const Row& row : rows(u"select * from 甲子表"_s).rows)
        if (labelsOf(row.text(u"运气同化或异化名称"_s)).contains(u"岁会"_s))
            labelled << row.text(u"天干"_s) + row.text(u"地支"_s);
    helpYears.sort();
    labelled.sort();
    EXPECT_EQ(helpYears, labelled);
    EXPECT_EQ(labelled.size(), 8);

    const QHash<QString, QString> chapters = classicChapters();
    // The introduction also cites in prose, so only its well-formed quotations are checked, and at
    // least one must be present.
    EXPECT_GE(checkQuotations(u"中医学的运气学说.txt"_s, text, chapters, Citations::SomeInProse), 1);
}

// The answer on the years says what the calendar table really holds: whole
// years from the first to the last, and the January after them; it and the
// about text offer those years.
TEST_F(Content, QuestionsStateTheCalendarsRange)
{
    const QString text = helpText(u"一些问题.txt"_s);
    const QRegularExpressionMatch m
        = QRegularExpression(u"节气表覆盖(\\d{4})年至(\\d{4})年的全部节气，以及(\\d{4})年一月"_s).match(text);
    ASSERT_TRUE(m.hasMatch());
    // first is the earliest year. lastWhole is the last year with a twelfth solar-term month, and
    // last is the latest year of all. last must hold a single row, its January, which is the range
    // the help text states.
    const int first = db().scalar(u"select min(nian) from calendar"_s).toInt();
    const int lastWhole = db().scalar(u"select max(nian) from calendar where jieqimonth=12"_s).toInt();
    const int last = db().scalar(u"select max(nian) from calendar"_s).toInt();
    EXPECT_EQ(m.captured(1).toInt(), first);
    EXPECT_EQ(m.captured(2).toInt(), lastWhole);
    EXPECT_EQ(m.captured(3).toInt(), last);
    EXPECT_EQ(db().scalar(u"select count(*) from calendar where nian=?"_s, {last}).toInt(), 1);
    // The questions text and the about text must offer the same years, first to lastWhole, since
    // the partial last year is not offered.
    EXPECT_TRUE(text.contains(u"年份列表提供%1年至%2年"_s.arg(first).arg(lastWhole)));
    EXPECT_TRUE(helpText(u"about.txt"_s).contains(u"选一年（%1年至%2年）"_s.arg(first).arg(lastWhole)));
}

// ---------------------------------------------------------------- the builder

// A small content folder written by a test.
class ContentFolder
{
public:
    ContentFolder()
    {
        // Table t has a unique case-insensitive name column and an integer n column. The builder
        // tests below write their t.tsv against it.
        write(u"schema.sql"_s,
            "create table t (ID integer primary key autoincrement, name text collate nocase unique, "
            "n INTEGER);");
    }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        // ASSERT_TRUE in a void helper returns only from write. The test goes on with the failure
        // already recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

struct MalformedCase
{
    const char* label;
    const char* source;
    const char* expected; // part of the message, after the file name
};

class MalformedSource : public ::testing::TestWithParam<MalformedCase>
{ };

TEST_P(MalformedSource, NamesFileAndLine)
{
    ContentFolder folder;
    folder.write(u"t.tsv"_s, GetParam().source);
    Database db = Database::openInMemory();
    try {
        loadContent(db, folder.path(), {});
        FAIL() << "accepted a malformed source";
    } catch (const ContentSourceError& e) {
        EXPECT_TRUE(e.message().contains(u"t.tsv:"_s + QString::fromUtf8(GetParam().expected))) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedSource,
    ::testing::Values(MalformedCase{"FieldMissing", "# comment\nname\tn\n甲\t1\n乙\n", "4: expected 2 fields, found 1"},
        MalformedCase{"FieldTooMany", "name\tn\n甲\t1\t2\n", "2: expected 2 fields, found 3"},
        MalformedCase{"UnknownEscape", "name\tn\n甲\\x\t1\n", "2: column \"name\": unknown escape"},
        MalformedCase{"NotAnInteger", "name\tn\n甲\t一\n", "2: column \"n\": \"一\" is not an integer"},
        MalformedCase{"UnknownColumn", "\nname\tcount\n", "2: table t has no column \"count\""},
        MalformedCase{"DuplicateKey", "name\tn\n甲\t1\n\n甲\t2\n", "4: "},
        MalformedCase{"NotUtf8", "name\tn\n\xff\xfe\t1\n", "2: not valid UTF-8"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.label); });

TEST(ContentBuilder, ReadsEscapesCommentsAndLineEndings)
{
    ContentFolder folder;
    folder.write(u"t.tsv"_s, "# a comment\r\nname\tn\r\n第一行\\n第二行\\t\\\\\t7\r\n");
    Database db = Database::openInMemory();
    loadContent(db, folder.path(), {});
    const RowSet all = db.query(u"select * from t"_s);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].text(u"name"_s), u"第一行\n第二行\t\\"_s);
    // The text 7 is stored as an integer, not as text, so it reads back as a 64-bit integer.
    EXPECT_EQ(all[0].value(u"n"_s).typeId(), QMetaType::LongLong);
    EXPECT_EQ(all[0].integer(u"n"_s), 7);
}

TEST(ContentBuilder, MissingFileIsAnErrorUnlessAllowed)
{
    ContentFolder folder;
    Database strict = Database::openInMemory();
    EXPECT_THROW(loadContent(strict, folder.path(), {}), ContentSourceError);
    Database lenient = Database::openInMemory();
    QStringList warnings;
    // The list names the tables whose source may be missing. A missing one then adds a warning
    // naming its file instead of throwing.
    loadContent(lenient, folder.path(), {u"t"_s}, &warnings);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(u"t.tsv"_s));
}

TEST(ContentBuilder, FileForNoTableIsAnError)
{
    ContentFolder folder;
    folder.write(u"t.tsv"_s, "name\tn\n");
    // typo.tsv matches no table in the schema, and the builder refuses it even though t.tsv is
    // valid.
    folder.write(u"typo.tsv"_s, "name\n");
    Database db = Database::openInMemory();
    EXPECT_THROW(loadContent(db, folder.path(), {}), ContentSourceError);
}

TEST(ContentBuilder, BuildReplacesTheOutputOnlyWhenComplete)
{
    ContentFolder folder;
    folder.write(u"t.tsv"_s, "name\tn\n甲\t1\n");
    QTemporaryDir out;
    const QString target = out.filePath(u"Tamsor.db"_s);
    buildContentDatabase(folder.path(), target, {});
    buildContentDatabase(folder.path(), target, {}); // an existing output is replaced
    // A second build over an existing output leaves one row, not two, so the output is replaced
    // and not appended to.
    EXPECT_EQ(Database::open(target).scalar(u"select count(*) from t"_s).toInt(), 1);

    folder.write(u"t.tsv"_s, "name\tn\n乙\tx\n");
    // x is not an integer, so the build fails. The earlier output still reads 甲, and no .part file
    // is left beside it.
    EXPECT_THROW(buildContentDatabase(folder.path(), target, {}), ContentSourceError);
    EXPECT_EQ(Database::open(target).scalar(u"select name from t"_s).toString(), u"甲"_s);
    EXPECT_FALSE(QFile::exists(target + u".part"_s));
}

} // namespace
