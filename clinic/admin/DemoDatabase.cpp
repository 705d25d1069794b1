/*
 * Generates a reproducible demo clinic database: categories, drugs in several forms and grades,
 * formula-library templates, medical records and written prescriptions. All rows go in through
 * reusable prepared Insert statements inside one transaction. One Random, seeded once, drives the
 * choices made here, so the order of its calls is part of the output: moving, adding or removing a
 * draw changes every row after it. Rows built early feed later steps. Category IDs, the first-form
 * herb rows, the Western drug rows and the patient records are kept in memory and reused when
 * templates and prescriptions are written. CreateDemoDatabase wraps FillDemoDatabase around a
 * fresh file that is removed if anything throws.
 */
#include "clinic/admin/DemoDatabase.h"

#include "clinic/admin/DemoData.h"
#include "clinic/admin/DemoStock.h"
#include "clinic/common/InputCode.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/users/AccountOps.h"

#include <QDate>
#include <QFile>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <algorithm>
#include <cmath>

namespace {

// A small deterministic generator (splitmix64), so that a seed gives the same
// database on every machine and compiler.
class Random
{
public:
    // The seed is mixed by a multiply and add before the first step. Unsigned overflow wraps, so
    // any seed value is accepted.
    explicit Random(quint64 seed)
        : m_state(seed * 0x9E3779B97F4A7C15ULL + 0x1234567ULL)
    { }

    quint64 next()
    {
        // Each call advances the state by a fixed step and returns a scrambled copy, so the
        // sequence depends only on the seed and on how many calls came before.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 <= value < n
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
    // lo <= value <= hi
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // The top 53 bits fill a double's mantissa exactly, giving an even grid in [0, 1) that never
    // reaches 1.
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    // Because unit() is below 1, chance(0) is always false and chance(1) is always true.
    bool chance(double p) { return unit() < p; }
    template <typename T> const T& pick(const QList<T>& list) { return list[below(int(list.size()))]; }

private:
    quint64 m_state;
};

// Money and quantities are kept in ten-thousandths, as the four-decimal
// columns hold them, and written as plain numbers.
qint64 toRaw(double value)
{
    // Rounds to the nearest ten-thousandth: 12.5 becomes 125000, and 0.00006 rounds up to 1.
    return qint64(std::llround(value * 10000.0));
}

// One prepared insert with positional values (1-based, as the ? stand in
// the statement), run once per row; run() gives the new row's ID.
class Insert
{
public:
    // The appended clause makes the insert itself yield a result row whose first column is the new
    // ID.
    Insert(Database& db, const char* sql)
        : m_statement(db, QString::fromUtf8(sql) + QStringLiteral(" returning ID"))
    { }
    // Each object owns one prepared statement and its pending values, so copying is refused.
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    Insert& text(int i, const QByteArray& utf8) { return set(i, QString::fromUtf8(utf8)); }
    Insert& text(int i, const QString& s) { return set(i, s); }
    Insert& null(int i) { return set(i, QVariant()); }
    Insert& integer(int i, qint64 v) { return set(i, v); }
    // Takes a value already in ten-thousandths, so callers convert with toRaw first; 15000 stands
    // for 1.5.
    Insert& money(int i, qint64 raw) { return set(i, QVariant::fromValue(Decimal4::fromRaw(raw))); }
    qint64 run()
    {
        // reset() lets the same prepared statement run again with new bindings, instead of
        // preparing it for each row.
        m_statement.reset();
        m_statement.bind(m_values);
        // If the statement yields no row, the returned ID is 0.
        const qint64 id = m_statement.step() ? valueInteger(m_statement.column(0)) : 0;
        // Steps to the end so that the statement is finished before the next reset.
        while (m_statement.step()) { }
        return id;
    }

private:
    // Grows the list with nulls up to position i, so positions may be set in any order. A position
    // not set for this row keeps its value from the previous run, which is why callers null unused
    // positions explicitly.
    Insert& set(int i, const QVariant& value)
    {
        while (m_values.size() < i)
            m_values.append(QVariant());
        m_values[i - 1] = value;
        return *this;
    }

    Statement m_statement;
    QList<QVariant> m_values;
};

// The forms in which a Chinese drug is stocked: its 规格, unit, how many
// grams one unit holds, and a price factor for that 规格.
struct HerbForm
{
    const char* grade;
    // Written as the row's 单位; only "g" counts stock in grams.
    const char* unit;
    // Written as the drug's 品种.
    const char* kind;
    // The unit price is pricePerGram × this × priceFactor; e.g. a 10 g bag of a 0.2 yuan/g herb at
    // factor 1.10 costs 2.2 yuan.
    double gramsPerUnit;
    double priceFactor;
};

// Forms are used from the front: a herb given k forms gets the first k entries. Entry 0, the plain
// 饮片 by the gram, is therefore the form every herb has, and the one that template and prescription
// lines refer to.
const HerbForm kHerbForms[] = {
    {"饮片", "g", "中药饮片", 1, 1.00},
    {"精选饮片", "g", "中药饮片", 1, 1.30},
    {"配方颗粒(每袋相当于饮片10g)", "袋", "配方颗粒", 10, 1.45},
    {"统货", "g", "中药饮片", 1, 0.85},
    {"小包装10g/袋", "袋", "中药饮片", 10, 1.10},
    {"一级", "g", "中药饮片", 1, 1.15},
    {"超微粉", "g", "超微饮片", 1, 1.60},
    {"道地药材", "g", "中药饮片", 1, 1.40},
    {"小包装6g/袋", "袋", "中药饮片", 6, 1.10},
    {"配方颗粒(每袋相当于饮片6g)", "袋", "配方颗粒", 6, 1.45},
    {"二级", "g", "中药饮片", 1, 0.95},
    {"小包装15g/袋", "袋", "中药饮片", 15, 1.10},
};
constexpr int kHerbFormCount = int(sizeof(kHerbForms) / sizeof(kHerbForms[0]));

// The first table entry whose text occurs in the name wins. The single character 片, tested last,
// decides only when no earlier entry matches. A name holding none of the entries gets 其他.
QString westernKind(const QString& name)
{
    static const char* const kinds[][2] = {
        {"胶囊", "胶囊剂"},
        {"颗粒", "颗粒剂"},
        {"口服液", "口服液"},
        {"溶液", "口服液"},
        {"混悬液", "混悬剂"},
        {"糖浆", "糖浆剂"},
        {"膏", "外用制剂"},
        {"滴眼液", "滴眼剂"},
        {"滴鼻液", "滴鼻剂"},
        {"滴耳液", "滴耳剂"},
        {"喷雾剂", "喷雾剂"},
        {"气雾剂", "气雾剂"},
        {"丸", "丸剂"},
        {"散", "散剂"},
        {"洗剂", "外用制剂"},
        {"贴", "外用制剂"},
        {"凝胶", "外用制剂"},
        {"片", "片剂"},
    };
    for (const auto& k : kinds)
        if (name.contains(QString::fromUtf8(k[0])))
            return QString::fromUtf8(k[1]);
    return QStringLiteral("其他");
}

// Remarks a doctor writes beside certain drugs.
QString herbRemark(const QString& name)
{
    static const QStringList first{"石膏", "生石膏", "龙骨", "煅龙骨", "牡蛎", "煅牡蛎", "磁石", "代赭石", "石决明",
        "珍珠母", "龟甲", "鳖甲", "附子", "制附子"};
    static const QStringList late{"薄荷", "砂仁", "豆蔻", "钩藤", "广藿香", "大黄"};
    static const QStringList wrapped{"车前子", "滑石", "旋覆花", "蒲黄", "海金沙", "六神曲"};
    static const QStringList melted{"阿胶", "鹿角胶", "饴糖"};
    // The lists are checked in this order and names must match exactly, so each processed variant
    // is listed on its own (both 附子 and 制附子). Any other name gets an empty string.
    if (first.contains(name))
        return QStringLiteral("先煎");
    if (late.contains(name))
        return QStringLiteral("后下");
    if (wrapped.contains(name))
        return QStringLiteral("包煎");
    if (melted.contains(name))
        return QStringLiteral("烊化");
    return {};
}

struct DrugRow
{
    // UTF-8 texts copied straight into a prescription line's 药品名, 规格 and 单位 columns.
    QByteArray name;
    QByteArray grade;
    QByteArray unit;
    qint64 price = 0; // ten-thousandths of a yuan per unit
};

// A written record kept in memory, so that prescriptions can refer back to its ID and reuse its
// name, sex and age.
struct PatientRecord
{
    qint64 id = 0;
    QString name;
    QString sex;
    int age = 0;
    // Records are appended in visit order, and the prescription loop relies on that order to find
    // the records already open at a given time.
    QDateTime firstVisit;
};

// clinicTimes and the stock history both count their span back from this day.
const QDate kPeriodEnd(2026, 11, 30);

QString ageText(int age)
{
    // The age is clamped to 1..99 and zero-padded to two digits; e.g. 7 gives 07岁 and 105 gives
    // 99岁.
    return QStringLiteral("%1岁").arg(std::clamp(age, 1, 99), 2, 10, QLatin1Char('0'));
}

QString patientName(Random& r, const DemoTexts& t)
{
    // A name shorter than three characters gets a third one 30% of the time, taken from the first
    // character of another given name.
    QString name = r.pick(t.surnames) + r.pick(t.givenNames);
    if (name.size() < 3 && r.chance(0.3))
        name += r.pick(t.givenNames).left(1);
    return name;
}

// Sorted random instants over the period, during clinic hours, strictly
// increasing at the second so that numbers made from them are unique.
QList<QDateTime> clinicTimes(Random& r, int count, int years)
{
    // With years = 1 the span starts the day after the same date a year earlier, so it covers a
    // full year of days ending on kPeriodEnd inclusive.
    const QDate start = kPeriodEnd.addYears(-years).addDays(1);
    const qint64 days = start.daysTo(kPeriodEnd) + 1;
    QList<qint64> seconds; // since start, 00:00
    seconds.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qint64 day = qint64(r.next() % quint64(days));
        // Seconds from 08:00 up to, but not including, 18:00.
        const qint64 second = 8 * 3600 + qint64(r.next() % quint64(10 * 3600));
        seconds.append(day * 86400 + second);
    }
    std::sort(seconds.begin(), seconds.end());
    // After sorting, ties are pushed one second later; e.g. three draws at the same second t
    // become t, t+1 and t+2. Such a shift can carry a time just past the clinic hours.
    for (int i = 1; i < count; ++i)
        if (seconds[i] <= seconds[i - 1])
            seconds[i] = seconds[i - 1] + 1;
    QList<QDateTime> times;
    times.reserve(count);
    const QDateTime origin(start, QTime(0, 0));
    for (qint64 s : seconds)
        times.append(origin.addSecs(s));
    return times;
}

// Builds an 18-character number: a region code from the table, the birth date as yyyyMMdd, a
// three-digit sequence, then a check character chosen by the weighted sum of the first 17 digits
// modulo 11.
QString identityNumber(Random& r, const QDate& birth)
{
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char check[] = "10X98765432";
    static const char* const regions[]
        = {"110105", "310104", "440106", "330106", "510107", "420106", "320102", "370102", "610113", "500103"};
    QString id = QString::fromLatin1(regions[r.below(10)]) + birth.toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral("%1").arg(r.below(1000), 3, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (id[i].unicode() - '0') * weights[i];
    return id + QLatin1Char(check[sum % 11]);
}

QString examination(Random& r)
{
    static const QStringList tongue{"舌淡红，苔薄白", "舌红，苔薄黄", "舌淡胖，边有齿痕，苔白腻", "舌红少苔",
        "舌暗红，有瘀点", "舌淡，苔白", "舌红，苔黄腻"};
    static const QStringList pulse{
        "脉浮紧", "脉浮数", "脉弦", "脉细弱", "脉滑", "脉沉细", "脉弦细", "脉濡缓", "脉细数", "脉涩"};
    // Temperature is 36.2 to 37.6 with one decimal, systolic pressure 100 to 149 and diastolic 60
    // to 89.
    return QStringLiteral("T %1℃，BP %2/%3mmHg。%4，%5。")
        .arg(36.2 + r.below(15) / 10.0, 0, 'f', 1)
        .arg(100 + r.below(50))
        .arg(60 + r.below(30))
        .arg(r.pick(tongue), r.pick(pulse));
}

} // namespace

// The fields are given in order as drugs, templates, records, prescriptions and years; any other
// name gives no value.
std::optional<DemoScale> DemoScaleNamed(const QString& name)
{
    if (name == QLatin1String("small"))
        return DemoScale{800, 120, 300, 2000, 1};
    if (name == QLatin1String("ten-years"))
        return DemoScale{5000, 800, 50000, 200000, 10};
    return std::nullopt;
}

DemoSummary FillDemoDatabase(Database& db, const DemoScale& scale, quint64 seed)
{
    // Loading the lists first means a malformed list throws before anything is written.
    const DemoData data = LoadDemoData();
    const DemoTexts& t = data.texts;
    Random r(seed);
    DemoSummary summary;

    if (!db.isServer())
        db.execScript(QStringLiteral("PRAGMA cache_size=-200000"));
    // commit() is reached only after every row below has been written.
    Transaction transaction(db);

    // Categories, in the order the lists give them.
    Insert category(db, "insert into 类别表 (类别名称, 一级科目名, 说明) values (?,?,?)");
    // The key holds both class and name, so a category name used by two classes gets two rows. The
    // ID is kept as text for Insert::text to bind.
    QHash<QString, QByteArray> categoryIds; // class + name -> ID text
    auto addCategory = [&](const QString& cls, const QString& name) {
        const QString key = cls + QLatin1Char('/') + name;
        // Only the first use of a key inserts a row; later calls return the stored ID, so
        // categories are created in first-use order.
        if (!categoryIds.contains(key)) {
            category.text(1, cls).text(2, name).text(3, QStringLiteral("%1：%2").arg(cls, name));
            categoryIds.insert(key, QByteArray::number(category.run()));
        }
        return categoryIds.value(key);
    };
    const QString herbClass = QStringLiteral("中药");
    const QString westernClass = QStringLiteral("西药");
    const QString libraryClass = QStringLiteral("药方库");
    for (const DemoHerb& h : data.herbs)
        addCategory(herbClass, h.category);
    for (const DemoWesternDrug& w : data.westernDrugs)
        addCategory(westernClass, w.category);
    for (const DemoFormula& f : data.formulas)
        addCategory(libraryClass, f.category);

    // Drugs. Every listed drug gets one row in its first form; the rest of the
    // rows go to further 规格 of the Western drugs (at the
    // ten-year scale) and to further forms of the Chinese drugs.
    Insert drug(db,
        "insert into 药品表 (类别ID, 药品名, 品种, 规格, 单位, 买入单价, 卖出单价, 库存量, 输入码, 说明)"
        " values (?,?,?,?,?,?,?,?,?,?)");
    const int herbCount = int(data.herbs.size());
    int westernRows = 0;
    // Western drugs get every listed grade only when the drug count is at least twice the number
    // of herbs; otherwise each gets a single row in its first grade.
    const bool allWesternGrades = scale.drugs >= herbCount * 2;
    for (const DemoWesternDrug& w : data.westernDrugs)
        westernRows += allWesternGrades ? int(w.grades.size()) : 1;
    // Herb rows take what the Western rows leave, but never fewer than one per herb; e.g. 800
    // drugs with 300 herbs and 100 Western rows gives 700 herb rows.
    const int herbRows = std::max(herbCount, scale.drugs - westernRows);
    QHash<QString, DrugRow> herbByName; // the 饮片 row of each Chinese drug
    QList<DrugRow> westernDrugRows;
    // 3% of rows have zero stock. Gram forms get 250 to 20000 g in steps of 50, and counted forms
    // get 0 to 120.
    auto stock = [&](bool grams) {
        if (r.chance(0.03))
            return 0.0;
        return grams ? double(r.between(5, 400) * 50) : double(r.between(0, 120));
    };
    for (int i = 0; i < herbCount; ++i) {
        const DemoHerb& h = data.herbs[i];
        // Spreads herbRows evenly: each herb gets herbRows / herbCount forms, the first herbRows %
        // herbCount herbs get one more, and the result is capped at the table size. E.g. 700 rows
        // over 300 herbs gives the first 100 herbs 3 forms and the rest 2.
        const int forms = std::min(kHerbFormCount, herbRows / herbCount + (i < herbRows % herbCount ? 1 : 0));
        const QByteArray categoryId = categoryIds.value(herbClass + QLatin1Char('/') + h.category);
        const QString code = InputCodeOf(h.name);
        for (int f = 0; f < forms; ++f) {
            const HerbForm& form = kHerbForms[f];
            // The price is rounded to ten-thousandths and floored at 100 (0.01 yuan); the cost is
            // 55 to 80% of it, truncated.
            const qint64 price = std::max<qint64>(100, toRaw(h.pricePerGram * form.gramsPerUnit * form.priceFactor));
            const qint64 cost = price * r.between(55, 80) / 100;
            const bool grams = QByteArray(form.unit) == "g";
            drug.text(1, categoryId)
                .text(2, h.name)
                .text(3, QString::fromUtf8(form.kind))
                .text(4, QByteArray(form.grade))
                .text(5, QByteArray(form.unit))
                .money(6, cost)
                .money(7, price)
                .money(8, toRaw(stock(grams)))
                .text(9, code)
                .text(10, QStringLiteral("%1，%2。").arg(h.category, QString::fromUtf8(form.grade)));
            drug.run();
            ++summary.drugs;
            // Only the first form is remembered for template and prescription lines.
            if (f == 0)
                herbByName.insert(h.name, {h.name.toUtf8(), QByteArray(form.grade), QByteArray(form.unit), price});
        }
    }
    static const QStringList makers{"华润三九医药股份有限公司", "石药集团欧意药业有限公司", "扬子江药业集团有限公司",
        "齐鲁制药有限公司", "华北制药股份有限公司", "哈药集团制药总厂", "广州白云山制药股份有限公司",
        "修正药业集团股份有限公司", "上海信谊药厂有限公司", "浙江康恩贝制药股份有限公司"};
    for (const DemoWesternDrug& w : data.westernDrugs) {
        const QByteArray categoryId = categoryIds.value(westernClass + QLatin1Char('/') + w.category);
        const QString code = InputCodeOf(w.name);
        const QString kind = westernKind(w.name);
        const int gradeCount = allWesternGrades ? int(w.grades.size()) : 1;
        for (int s = 0; s < gradeCount; ++s) {
            // Each further grade costs 35% more per step, then the price is cut down to whole
            // hundredths of a yuan; e.g. 12.5 at grade index 1 gives 16.875, stored as 168700.
            const qint64 price = toRaw(w.price * (1.0 + 0.35 * s)) / 100 * 100;
            const qint64 cost = price * r.between(60, 85) / 100;
            drug.text(1, categoryId)
                .text(2, w.name)
                .text(3, kind)
                .text(4, w.grades[s])
                .text(5, w.unit)
                .money(6, cost)
                .money(7, price)
                .money(8, toRaw(stock(false)))
                .text(9, code)
                .text(10, QStringLiteral("生产企业：%1").arg(r.pick(makers)));
            drug.run();
            ++summary.drugs;
            // Every written grade is kept, so Western prescriptions can pick any grade row.
            westernDrugRows.append({w.name.toUtf8(), w.grades[s].toUtf8(), w.unit.toUtf8(), price});
        }
    }

    // A formula drug that is absent from the herb list still gets a line, as 饮片 by the gram at 500
    // (0.05 yuan per gram).
    auto herbRow = [&](const QString& name) {
        const auto it = herbByName.constFind(name);
        if (it != herbByName.cend())
            return *it;
        return DrugRow{name.toUtf8(), QByteArrayLiteral("饮片"), QByteArrayLiteral("g"), 500};
    };
    // Gives up to six significant digits with no trailing zeros, so 9 prints as 9 and 4.5 as 4.5.
    auto gramsText = [](double grams) { return QString::number(grams, 'g', 6); };

    // Library templates: each classic formula, then variations of them with
    // one or two drugs of the same group added. About two thirds carry lines;
    // the others only the line text in 说明2, expanded when opened.
    Insert head(db,
        "insert into 药方主表 (类别ID, 药方名, 说明, 说明2, 单据号, 病历ID, 姓名, 性别, 年龄, 日期,"
        " 医师, 医嘱, 用法用量, 剂数, 扣减库存次数, 挂号费, 其它费, 处方金额, 处方总金额)"
        " values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Insert line(db,
        "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量, 备注, 单价, 小计)"
        " values (?,?,?,?,?,?,?,?)");
    // Holds each formula group's distinct drugs in first-seen order; this is the pool for drugs
    // added to formulas of that group.
    QHash<QString, QStringList> drugsOfGroup;
    for (const DemoFormula& f : data.formulas)
        for (const DemoFormulaItem& item : f.items)
            if (!drugsOfGroup[f.category].contains(item.drug))
                drugsOfGroup[f.category].append(item.drug);
    for (int n = 0; n < scale.templates; ++n) {
        // The first formulas.size() templates are the classics unchanged; later passes over the
        // list make variations of them.
        const DemoFormula& base = data.formulas[n % data.formulas.size()];
        QList<DemoFormulaItem> items = base.items;
        QString name = base.name;
        QString note = QStringLiteral("经典方，属%1。").arg(base.category);
        if (n >= data.formulas.size()) {
            const int added = r.between(1, 2);
            QString addedNames;
            for (int a = 0; a < added; ++a) {
                const QString extra = r.pick(drugsOfGroup[base.category]);
                // A drug already present is skipped, so fewer than the drawn count may be added;
                // when none is added, the name gets 加减.
                if (std::any_of(
                        items.cbegin(), items.cend(), [&](const DemoFormulaItem& i) { return i.drug == extra; }))
                    continue;
                // Added amounts are 6 to 15 g, in steps of 3.
                items.append({extra, double(r.between(2, 5) * 3)});
                addedNames += extra;
            }
            name = addedNames.isEmpty() ? base.name + QStringLiteral("加减")
                                        : base.name + QStringLiteral("加") + addedNames;
            // From the third pass on, the pass number is appended; e.g. with 50 formulas, n = 120
            // gets （经验方2）.
            if (n >= 2 * data.formulas.size())
                name += QStringLiteral("（经验方%1）").arg(n / data.formulas.size());
            note = QStringLiteral("%1化裁，临证经验方。").arg(base.name);
        }
        const bool withLines = r.below(3) != 0;
        // The text form joins drug-and-grams entries with '|'; e.g. items of 6 g and 4.5 g give
        // name6g|name4.5g.
        QStringList lineText;
        for (const DemoFormulaItem& item : items)
            lineText << item.drug + gramsText(item.grams) + QStringLiteral("g");
        head.text(1, categoryIds.value(libraryClass + QLatin1Char('/') + base.category)).text(2, name).text(3, note);
        if (withLines)
            head.null(4);
        else
            head.text(4, lineText.join(QLatin1Char('|')));
        // Positions 5 to 19 are nulled on every run because Insert keeps values between runs, and
        // the prescription loop below fills these positions.
        for (int c = 5; c <= 19; ++c)
            head.null(c);
        const QByteArray headId = QByteArray::number(head.run());
        ++summary.templates;
        if (!withLines)
            continue;
        for (const DemoFormulaItem& item : items) {
            const DrugRow d = herbRow(item.drug);
            // Template lines leave 单价 and 小计 null; the quantity is in grams, held in
            // ten-thousandths.
            line.text(1, headId)
                .text(2, d.name)
                .text(3, d.grade)
                .text(4, d.unit)
                .money(5, toRaw(item.grams))
                .text(6, herbRemark(item.drug))
                .null(7)
                .null(8);
            line.run();
        }
    }

    // Medical records, in the order of their first visits.
    Insert record(db,
        "insert into 病历表 (病历编号, 姓名, 性别, 年龄, 联系方式, 身份证号, 首诊日期, 药物过敏史,"
        " 主诉, 病史, 体检, 诊断, 处理意见, 复诊记录) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    static const QStringList histories{"既往体健。", "既往体健，否认高血压、糖尿病史。", "高血压病史五年，规律服药。",
        "糖尿病史三年。", "慢性胃炎病史。", "否认慢性病史，否认手术外伤史。", "过敏性鼻炎病史。", "颈椎病史。"};
    QList<PatientRecord> records;
    records.reserve(scale.records);
    // Visit times are sorted and distinct to the second, so records get IDs in visit order and
    // their T-prefixed numbers are unique.
    const QList<QDateTime> visitTimes = clinicTimes(r, scale.records, scale.years);
    const QString sexes[] = {QStringLiteral("男"), QStringLiteral("女")};
    for (const QDateTime& visit : visitTimes) {
        PatientRecord p;
        p.name = patientName(r, t);
        p.sex = sexes[r.below(2)];
        p.age = r.chance(0.15) ? r.between(1, 14) : r.between(15, 88);
        p.firstVisit = visit;
        const int problem = r.below(int(t.complaints.size()));
        // A diagnosis containing 经 makes the patient female.
        if (t.diagnoses[problem].contains(QStringLiteral("经")))
            p.sex = sexes[1];
        // The birth date lies p.age years before the visit, less up to 364 more days, so the
        // identity number matches the stated age.
        const QDate birth = visit.date().addYears(-p.age).addDays(-r.below(365));
        // The 联系方式 is an 11-digit number: 1, then a digit from 3 to 9, then nine zero-padded
        // digits.
        record.text(1, QLatin1Char('T') + visit.toString(QStringLiteral("yyyyMMddHHmmss")))
            .text(2, p.name)
            .text(3, p.sex)
            .text(4, ageText(p.age))
            .text(5, QStringLiteral("1%1%2").arg(3 + r.below(7)).arg(r.next() % 1000000000ULL, 9, 10, QLatin1Char('0')))
            .text(6, identityNumber(r, birth))
            .text(7, visit.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .text(8, r.pick(t.allergies))
            .text(9, t.complaints[problem])
            .text(10, r.pick(histories))
            .text(11, examination(r))
            .text(12, t.diagnoses[problem])
            .text(13, r.pick(t.treatments));
        // A quarter of records get a follow-up note dated 5 to 20 days after the first visit. The
        // rest must null position 14 explicitly, since Insert keeps the last value.
        if (r.chance(0.25))
            record.text(14,
                QStringLiteral("%1 复诊：症状减轻，守方续服。")
                    .arg(visit.addDays(r.between(5, 20)).toString(QStringLiteral("yyyy-MM-dd"))));
        else
            record.null(14);
        p.id = record.run();
        records.append(p);
        ++summary.records;
    }

    // Written prescriptions. Most are decoctions built on a classic formula
    // with a few drugs added; some are Western or patent medicines.
    const QList<QDateTime> writeTimes = clinicTimes(r, scale.prescriptions, scale.years);
    const QByteArray noRemark;
    // Registration fees in ten-thousandths: 0, 5, 10 (twice as likely), 15 or 20 yuan.
    const qint64 fees[] = {0, 50000, 100000, 100000, 150000, 200000};
    int recordsBefore = 0;
    QList<DrugRow> lines;
    QList<qint64> quantities;
    QList<QString> remarks;
    for (const QDateTime& written : writeTimes) {
        // Both time lists are sorted, so this counter only moves forward; recordsBefore counts the
        // records first seen at or before this prescription.
        while (recordsBefore < records.size() && records[recordsBefore].firstVisit <= written)
            ++recordsBefore;
        QString name;
        QString sex;
        QString age;
        qint64 recordId = 0;
        if (recordsBefore > 0 && r.chance(0.7)) {
            // Patients come back: favour the recent records.
            const int back = std::min(recordsBefore, 1 + int(r.unit() * r.unit() * recordsBefore));
            const PatientRecord& p = records[recordsBefore - back];
            recordId = p.id;
            name = p.name;
            sex = p.sex;
            // The age grows by the whole years elapsed since the first visit.
            age = ageText(p.age + int(p.firstVisit.daysTo(written) / 365));
        } else {
            name = patientName(r, t);
            sex = sexes[r.below(2)];
            // 10% of new walk-in patients have no age given.
            age = r.chance(0.1) ? QString() : ageText(r.between(3, 85));
        }

        lines.clear();
        quantities.clear();
        remarks.clear();
        // One prescription in ten is Western, with 1 to 4 drug rows of 1 to 3 units each, and
        // keeps doses at 1.
        const bool western = r.chance(0.1);
        int doses = 1;
        if (western) {
            const int count = r.between(1, 4);
            for (int i = 0; i < count; ++i) {
                lines.append(westernDrugRows[r.below(int(westernDrugRows.size()))]);
                quantities.append(toRaw(r.between(1, 3)));
                remarks.append(QString());
            }
        } else {
            const DemoFormula& base = r.pick(data.formulas);
            QStringList names;
            // A drug repeated in the formula is kept once. Each amount stays as written 60% of the
            // time; otherwise it is scaled by 1.5 or 0.7, rounded to whole grams and kept at least
            // 1.
            for (const DemoFormulaItem& item : base.items) {
                if (names.contains(item.drug))
                    continue;
                names.append(item.drug);
                // Doctors adjust the classic amounts to the patient.
                const double factor = r.chance(0.6) ? 1.0 : (r.chance(0.5) ? 1.5 : 0.7);
                quantities.append(toRaw(std::max(1.0, std::round(item.grams * factor))));
            }
            const int extra = r.between(2, 9);
            for (int i = 0; i < extra; ++i) {
                // Additions come from the formula's group 60% of the time and otherwise from all
                // herbs; duplicates are skipped, so 2 to 9 draws add at most that many drugs.
                const QString add = r.chance(0.6) ? r.pick(drugsOfGroup[base.category]) : r.pick(data.herbs).name;
                if (names.contains(add))
                    continue;
                names.append(add);
                quantities.append(toRaw(r.between(2, 10) * 3));
            }
            // names and quantities were appended in step, so lines, quantities and remarks share
            // indexes.
            for (const QString& n : names) {
                lines.append(herbRow(n));
                remarks.append(herbRemark(n));
            }
            static const int doseChoices[] = {3, 5, 7, 7, 7, 5, 10, 14, 3, 6, 4};
            doses = doseChoices[r.below(11)];
        }
        qint64 amount = 0;
        QList<qint64> subtotals;
        for (int i = 0; i < lines.size(); ++i) {
            // Price and quantity are both in ten-thousandths, so their product is divided by
            // 10000, rounding half up; e.g. 5000 (0.5 yuan) × 60000 (6 g) gives 30000.
            const qint64 subtotal = (lines[i].price * quantities[i] + 5000) / 10000;
            subtotals.append(subtotal);
            amount += subtotal;
        }
        const qint64 registration = fees[r.below(6)];
        // A decoction is charged 3 yuan per dose 30% of the time.
        const qint64 other = western ? 0 : (r.chance(0.3) ? qint64(doses) * 30000 : 0); // decocting fee
        // amount is the drug cost of one dose; e.g. a 10-yuan fee, no other fee and 45 yuan × 7
        // doses gives 325 yuan.
        const qint64 total = registration + other + amount * doses;

        // Positions 1 to 4 are nulled because the template rows left values in them.
        head.null(1).null(2).null(3).null(4).text(
            5, QLatin1Char('C') + written.toString(QStringLiteral("yyyyMMddHHmmss")));
        if (recordId)
            head.integer(6, recordId);
        else
            head.null(6);
        head.text(7, name)
            .text(8, sex)
            .text(9, age)
            .text(10, written.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
            .text(11, r.pick(t.doctors))
            .text(12, r.pick(t.advice))
            .text(13, western ? QStringLiteral("按说明书服用") : r.pick(t.usage))
            .integer(14, doses)
            .integer(15, r.chance(0.85) ? 1 : 0)
            .money(16, registration)
            .money(17, other)
            .money(18, amount)
            .money(19, total);
        const QByteArray headId = QByteArray::number(head.run());
        ++summary.prescriptions;
        for (int i = 0; i < lines.size(); ++i) {
            line.text(1, headId)
                .text(2, lines[i].name)
                .text(3, lines[i].grade)
                .text(4, lines[i].unit)
                .money(5, quantities[i]);
            if (remarks[i].isEmpty())
                line.text(6, noRemark);
            else
                line.text(6, remarks[i]);
            line.money(7, lines[i].price).money(8, subtotals[i]);
            line.run();
            ++summary.lines;
        }
    }

    // The stock history covers the same span and is given the seed itself, not this generator.
    FillDemoStockHistory(db, kPeriodEnd.addYears(-scale.years), kPeriodEnd, seed);
    upgradeClinicSchema(db);
    transaction.commit();
    // ANALYZE runs after commit and gathers statistics over the finished tables.
    db.execScript(QStringLiteral("ANALYZE"));
    return summary;
}

DemoSummary CreateDemoDatabase(const QString& path, const DemoScale& scale, quint64 seed)
{
    {
        Database db = createClinicDatabase(path);
        try {
            // A fresh file that is thrown away on any failure needs no journal.
            if (!db.isServer())
                db.execScript(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF"));
            const DemoSummary summary = FillDemoDatabase(db, scale, seed);
            // Passwords are hashed only after filling; then the database switches to a write-ahead
            // log for normal use.
            clinic::HashPlainPasswords(db);
            db.useWriteAheadLog();
            return summary;
        } catch (...) {
            const bool server = db.isServer();
            db = Database::openInMemory(); // closes the file before it is removed
            // A server database has no local file to remove.
            if (!server)
                QFile::remove(path);
            throw;
        }
    }
}
