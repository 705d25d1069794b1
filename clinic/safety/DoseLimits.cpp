/*
 * Reads the compiled-in table of toxic drugs' dose ranges, lays the clinic's own ranges from 本院用量
 * over it, and checks prescription lines against the result. CheckDoses resolves each line to a
 * drug and its chain of parent forms, then sorts the line into one of three groups: a finding told
 * whatever the dose, an unchecked line whose form or unit cannot be weighed, or an exact integer
 * dose stored per drug. A second pass compares each lone line, or each drug's summed lines, with
 * the highest dose. The text functions then turn the resulting DoseReport into warning lines. The
 * built-in list is parsed once into a function-local static, and every other function reads it or
 * works on a copy.
 */
#include "clinic/safety/DoseLimits.h"

#include "DoseLimitsText.h"
#include "clinic/library/LineText.h"
#include "clinic/safety/IncompatibilityRules.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace clinic {

namespace {

// The three accepted toxicity words; parseDoseLimits rejects a row whose 毒性 is not exactly one of
// them.
const QStringList& toxicityMarks()
{
    static const QStringList marks{kToxicityGreat, kToxicityPlain, kToxicityMild};
    return marks;
}

// A dose in grams as the table writes it: empty for none.
std::optional<Decimal4> readGrams(const QString& text, bool* ok)
{
    *ok = true;
    // A blank field means no dose and still counts as readable, so a row may leave both 最低 and 最高
    // empty.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<Decimal4> value = Decimal4::parse(text.trimmed());
    // Text that does not parse, or a value of zero or less, clears ok, but the parsed value is
    // still returned, so callers must test ok and not only has_value.
    if (!value || *value <= Decimal4())
        *ok = false;
    return value;
}

QString gramsText(const std::optional<Decimal4>& value)
{
    // A missing dose becomes an empty cell in the list rows.
    return value ? value->toString() : QString();
}

// A table counts as present when it reports at least one column, so nothing is queried on a file
// that never created it.
bool tableExists(Database& db, const QString& table)
{
    return !db.tableColumns(table).isEmpty();
}

} // namespace

DoseUnit readDoseUnit(const QString& unit)
{
    // A note after the unit is dropped first, so "g先煎" reads as g; full-width forms are then
    // shifted by 0xFEE0 (ｍｇ becomes mg) before lowercasing.
    QString u = SplitUnitNote(unit.trimmed()).first.trimmed();
    // Full-width letters as ASCII: ｇ, ｍｇ.
    for (QChar& c : u)
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0);
    u = u.toLower();
    // At most one field is set; an empty or unknown unit leaves both empty, which CheckDoses
    // reports as not a weight.
    DoseUnit read;
    // Weight units give milligrams per unit (1000 for grams, 1 for milligrams); old measures give
    // only grams per unit, which CheckDoses shows for information and never weighs.
    if (u == QLatin1String("g") || u == QStringLiteral("克"))
        read.milligrams = 1000;
    else if (u == QLatin1String("mg") || u == QStringLiteral("毫克"))
        read.milligrams = 1;
    else if (u == QStringLiteral("两"))
        read.oldMeasureGrams = Decimal4::fromInteger(30);
    else if (u == QStringLiteral("钱"))
        read.oldMeasureGrams = Decimal4::fromInteger(3);
    else if (u == QStringLiteral("分"))
        read.oldMeasureGrams = Decimal4::parse(QStringLiteral("0.3"));
    else if (u == QStringLiteral("厘"))
        read.oldMeasureGrams = Decimal4::parse(QStringLiteral("0.03"));
    return read;
}

QList<DoseLimit> parseDoseLimits(const QString& text)
{
    QList<DoseLimit> limits;
    // Fields 0 to 7 are indexed directly in column order, and where prefixes each error so the
    // message names the row.
    for (const TableFileRow& row : readTableFile(text, QStringLiteral("药典用量"), 8)) {
        const QStringList& fields = row.fields;
        const QString& where = row.where;
        DoseLimit limit;
        limit.name = fields[0].trimmed();
        bool lowOk = true, highOk = true;
        limit.lowest = readGrams(fields[1], &lowOk);
        limit.highest = readGrams(fields[2], &highOk);
        limit.toxicity = fields[3].trimmed();
        // Only the exact word 是 marks external use; blank or anything else means not.
        limit.externalOnly = fields[4].trimmed() == QStringLiteral("是");
        limit.source = fields[5].trimmed();
        limit.note = fields[6].trimmed();
        limit.always = fields[7].trimmed();
        if (limit.name.isEmpty())
            throw RuleFileError(where + QStringLiteral("药名不能为空。"));
        // Both bounds must read, be both present or both absent, and lowest may not exceed
        // highest: 3 and 15 pass, 3 with a blank highest fails, 15 and 3 fails.
        if (!lowOk || !highOk || limit.lowest.has_value() != limit.highest.has_value()
            || (limit.lowest && *limit.lowest > *limit.highest))
            throw RuleFileError(where + QStringLiteral("最低、最高用量须是大于0的克数（最低不大于最高），或都空着。"));
        if (!toxicityMarks().contains(limit.toxicity))
            throw RuleFileError(where + QStringLiteral("毒性须是有大毒、有毒或有小毒。"));
        // An external-only drug must have no oral range, so hasOralRange is false and CheckDoses
        // reports every line of it.
        if (limit.externalOnly && limit.highest)
            throw RuleFileError(where + QStringLiteral("只外用的药不能有内服用量。"));
        // The first repeated name throws, so each name maps to a single row in the result.
        for (const DoseLimit& earlier : limits)
            if (earlier.name == limit.name)
                throw RuleFileError(where + QStringLiteral("药名“%1”重复。").arg(limit.name));
        limits << limit;
    }
    return limits;
}

const QList<DoseLimit>& builtInDoseLimits()
{
    // Parsed on first call; a malformed compiled-in table throws from that first call.
    static const QList<DoseLimit> limits = parseDoseLimits(QString::fromUtf8(kDoseLimitsTsv));
    return limits;
}

QList<DoseLimit> loadDoseLimits(Database& db)
{
    // A copy of the built-in list, so replacing fields below leaves the static table unchanged.
    QList<DoseLimit> limits = builtInDoseLimits();
    if (!tableExists(db, kLocalDoseTable))
        return limits;
    QHash<QString, Row> local;
    // Only names of the built-in table are looked up below, so a local row for any other name is
    // read but never used.
    for (const Row& row : db.query(QStringLiteral("select 药名, 最低, 最高, 备注 from 本院用量")).rows)
        local.insert(row.text(dosecol::kName), row);
    for (DoseLimit& limit : limits) {
        const auto it = local.constFind(limit.name);
        if (it == local.cend())
            continue;
        // A local row replaces the range and note and clears externalOnly, so even an
        // external-only drug gains an oral range; toxicity, source and always stay built-in.
        limit.lowest = it->decimal(dosecol::kLowest);
        limit.highest = it->decimal(dosecol::kHighest);
        limit.externalOnly = false;
        limit.note = it->text(dosecol::kNote);
        limit.local = true;
    }
    return limits;
}

void createLocalDoseTable(Database& db)
{
    // On a server the table comes from its schema, so only a file database creates it here; "if
    // not exists" makes repeated calls do nothing.
    if (!db.isServer())
        db.execute(QStringLiteral("create table if not exists 本院用量 ("
                                  " ID integer primary key autoincrement,"
                                  " 药名 text collate nocase not null unique,"
                                  " 最低 numeric not null,"
                                  " 最高 numeric not null,"
                                  " 备注 text collate nocase not null default '')"));
}

QString setLocalDoseLimit(
    Database& db, const QString& name, const QString& lowest, const QString& highest, const QString& note)
{
    const QString drug = name.trimmed();
    // Local ranges can only be given to drugs of the built-in table, never to new ones.
    const auto builtIn = std::find_if(builtInDoseLimits().cbegin(), builtInDoseLimits().cend(),
        [&](const DoseLimit& limit) { return limit.name == drug; });
    if (builtIn == builtInDoseLimits().cend())
        return QStringLiteral("药典用量表中没有“%1”：只核对药典标明有毒的药。").arg(drug);
    bool lowOk = true, highOk = true;
    const std::optional<Decimal4> low = readGrams(lowest, &lowOk);
    const std::optional<Decimal4> high = readGrams(highest, &highOk);
    // Unlike the table file, both bounds are required here: a blank lowest reads as ok but empty
    // and is still refused.
    if (!lowOk || !low)
        return QStringLiteral("本院最低用量须是大于0的克数，如 1.5。");
    if (!highOk || !high)
        return QStringLiteral("本院最高用量须是大于0的克数，如 3。");
    if (*low > *high)
        return QStringLiteral("本院最低用量不能大于最高用量。");
    // The create and the upsert share one transaction, and commit is reached only after both
    // statements run.
    Transaction transaction(db);
    // A file gets the table on first use; a server database has it from its
    // schema, in the server's types.
    createLocalDoseTable(db);
    // Upsert on the unique 药名: setting a drug again overwrites its range and note instead of
    // failing. Values go in as doubles into numeric columns.
    db.execute(QStringLiteral("insert into 本院用量 (药名, 最低, 最高, 备注) values (?, ?, ?, ?)"
                              " on conflict (药名) do update set 最低=excluded.最低, 最高=excluded.最高,"
                              " 备注=excluded.备注"),
        {drug, low->toDouble(), high->toDouble(), note.trimmed()});
    transaction.commit();
    return QString();
}

void deleteLocalDoseLimit(Database& db, const QString& name)
{
    // Without the table there is nothing to delete, and no statement runs.
    if (tableExists(db, kLocalDoseTable))
        db.execute(QStringLiteral("delete from 本院用量 where 药名=?"), {name.trimmed()});
}

RowSet doseLimitListRows(Database& db)
{
    // Keeps only drugs whose range came from 本院用量; loadDoseLimits has already put the local note
    // into note.
    QHash<QString, DoseLimit> local;
    for (const DoseLimit& limit : loadDoseLimits(db))
        if (limit.local)
            local.insert(limit.name, limit);
    RowSet rows;
    rows.columns = QSharedPointer<const Columns>::create(QStringList{QStringLiteral("药名"), QStringLiteral("毒性"),
        QStringLiteral("药典最低"), QStringLiteral("药典最高"), QStringLiteral("本院最低"), QStringLiteral("本院最高"),
        QStringLiteral("只外用"), QStringLiteral("出处"), QStringLiteral("备注")});
    // One row per built-in drug, in table order; a drug without a local range gets a default
    // DoseLimit, so its 本院 cells stay blank.
    for (const DoseLimit& limit : builtInDoseLimits()) {
        const DoseLimit own = local.value(limit.name);
        // The 备注 cell shows the local note when one was entered, otherwise the built-in note.
        rows.rows.push_back(Row(rows.columns,
            {limit.name, limit.toxicity, gramsText(limit.lowest), gramsText(limit.highest), gramsText(own.lowest),
                gramsText(own.highest), limit.externalOnly ? QStringLiteral("是") : QString(), limit.source,
                own.local && !own.note.isEmpty() ? own.note : limit.note}));
    }
    return rows;
}

QList<int> DoseReport::flaggedLines() const
{
    // Every line any finding names appears once, in ascending order; a summed finding contributes
    // all its lines.
    QList<int> lines;
    for (const DoseFinding& finding : findings)
        for (int line : finding.lines)
            if (!lines.contains(line))
                lines << line;
    std::sort(lines.begin(), lines.end());
    return lines;
}

QList<int> DoseReport::uncheckedLines() const
{
    // Each unchecked line appears once, in ascending order.
    QList<int> lines;
    for (const UncheckedDose& u : unchecked)
        if (!lines.contains(u.line))
            lines << u.line;
    std::sort(lines.begin(), lines.end());
    return lines;
}

namespace {

// A line's dose in ten-thousandths of a milligram: exact, without a range
// error.
__int128 doseOf(const DoseLine& line, int milligramsPerUnit)
{
    // Decimal4 raw counts ten-thousandths of the unit, so 10 g is 100000 × 1000 = 100000000 and 5
    // mg is 50000 × 1; the 128-bit product cannot overflow.
    return __int128(line.quantity.raw()) * milligramsPerUnit;
}

__int128 highestOf(const DoseLimit& limit)
{
    // The highest dose is in grams, so its raw value times 1000 has the same scale: 15 g gives
    // 150000000.
    return __int128(limit.highest->raw()) * 1000;
}

// Ten-thousandths of a milligram as grams.
Decimal4 gramsOf(__int128 dose)
{
    // Dividing by 1000 gives raw grams again, dropping anything below 0.0001 g: 200000000 gives
    // raw 200000, shown as 20.
    return Decimal4::fromRaw(qint64(dose / 1000));
}

} // namespace

DoseReport CheckDoses(const QList<DoseLine>& lines, const QList<DoseLimit>& limits, const DrugNameTable& names)
{
    // Pointers into the caller's list stay valid for this call; if a name appeared twice, the
    // later limit would win.
    QHash<QString, const DoseLimit*> limitOf;
    for (const DoseLimit& limit : limits)
        limitOf.insert(limit.name, &limit);
    // A drug's own row, else that of the drug it is a raw form of.
    const auto limitOfDrug = [&](const LineDrug& drug) -> const DoseLimit* {
        // The lineage starts with the drug itself, then its parents; the first name with a row
        // wins, so a raw form without its own row is checked against its parent.
        for (const QString& name : drug.lineage)
            if (const DoseLimit* limit = limitOf.value(name))
                return limit;
        return nullptr;
    };

    DoseReport report;
    // The lines of each drug whose weight reads, for the sum.
    QHash<const DoseLimit*, QList<std::pair<int, __int128>>> weighed;
    QList<const DoseLimit*> order;
    QSet<const DoseLimit*> notSummable;
    QHash<const DoseLimit*, QList<qsizetype>> uncheckedOf;
    QHash<int, qsizetype> alwaysAt; // the finding of a line of a drug told on every line
    for (int i = 0; i < lines.size(); ++i) {
        const DoseLine& line = lines[i];
        const LineDrug drug = resolveLineDrug(line.name, line.grade, names);
        const DoseLimit* limit = limitOfDrug(drug);
        if (!limit)
            continue;
        const DoseFinding finding{i, {i}, line.name.trimmed(), line.quantity, line.unit.trimmed(), *limit};
        const UncheckedDose unchecked{i, line.name.trimmed(), line.quantity, line.unit.trimmed(), QString()};
        // Two cases are told whatever the dose: no oral range, where over is true at once, and an
        // always text, where over stays false until the pass below finds the line above the
        // highest.
        if (!limit->hasOralRange() || !limit->always.isEmpty()) {
            // Told whatever the dose; over or not is decided below.
            alwaysAt.insert(i, report.findings.size());
            report.findings << finding;
            report.findings.last().over = !limit->hasOralRange();
        }
        // Without an oral range there is nothing to weigh; the finding above is all the line gets.
        if (!limit->hasOralRange())
            continue;
        QString reason;
        const DoseUnit unit = readDoseUnit(line.unit);
        // Checked in order: a form that cannot be told, then an old measure, then a unit that is
        // no weight. For 2 钱, raw 20000 × raw 30000 / 10000 = 60000, shown as 约6克.
        if (!drug.unreadable.isEmpty())
            reason = drug.unreadable;
        else if (unit.oldMeasureGrams)
            reason = QStringLiteral("古方剂量不按市制折算核对（市制%1%2约%3克）")
                         .arg(line.quantity.toString(), line.unit.trimmed(),
                             Decimal4::fromRaw(qint64(__int128(line.quantity.raw()) * unit.oldMeasureGrams->raw()
                                                   / 10000))
                                 .toString());
        else if (!unit.milligrams)
            reason = line.unit.trimmed().isEmpty() ? QStringLiteral("没有单位")
                                                   : QStringLiteral("单位“%1”不是重量").arg(line.unit.trimmed());
        if (!reason.isEmpty()) {
            // A finding already names the line (a drug told on every line).
            if (limit->always.isEmpty()) {
                UncheckedDose u = unchecked;
                u.reason = reason;
                uncheckedOf[limit] << report.unchecked.size();
                report.unchecked << u;
            }
            notSummable.insert(limit);
            continue;
        }
        // The first weighed line of a drug puts the drug into order, so the pass below follows
        // prescription order.
        if (!weighed.contains(limit))
            order << limit;
        weighed[limit] << std::pair{i, doseOf(line, *unit.milligrams)};
    }
    for (const DoseLimit* limit : std::as_const(order)) {
        const QList<std::pair<int, __int128>>& doses = weighed[limit];
        // A single weighed line is compared alone; for a drug with an unreadable line, each
        // weighed line is compared alone because a total would be incomplete.
        if (doses.size() == 1 || notSummable.contains(limit)) {
            // Each line alone; with a line of the drug that does not read,
            // the sum cannot be told (that line is unchecked).
            for (const auto& [line, dose] : doses) {
                // A dose equal to the highest passes: with a highest of 15 g, 15 g is not told and
                // 15.0001 g is.
                if (dose <= highestOf(*limit))
                    continue;
                // The line already has an always finding, so it is marked over instead of being
                // given a second finding.
                if (alwaysAt.contains(line)) {
                    report.findings[alwaysAt.value(line)].over = true;
                    continue;
                }
                const DoseLine& l = lines[line];
                report.findings << DoseFinding{line, {line}, l.name.trimmed(), l.quantity, l.unit.trimmed(), *limit};
            }
            // Runs only for drugs with at least one weighed line, so an unchecked drug with no
            // weighed line keeps its plain reason.
            for (const qsizetype u : uncheckedOf.value(limit))
                report.unchecked[u].reason += QStringLiteral("，同一药的合计也无法核对");
            continue;
        }
        // Two or more lines, all weighed: 附子 10 g and 黑顺片 10 g that both reach the 附子 row total
        // 200000000, above 150000000 for a highest of 15 g, giving one summed finding of 20 g
        // naming both lines.
        __int128 total = 0;
        // The sum is reported at its first line, in grams, with summed set; always findings on
        // these lines keep their own over flag.
        DoseFinding sum{doses.first().first, {}, {}, {}, QStringLiteral("克"), *limit, true};
        QStringList written;
        for (const auto& [line, dose] : doses) {
            total += dose;
            sum.lines << line;
            written << lines[line].name.trimmed();
        }
        sum.nameAsWritten = written.join(QStringLiteral("、"));
        sum.quantity = gramsOf(total);
        if (total > highestOf(*limit))
            report.findings << sum;
    }
    // A stable sort by first line keeps insertion order among findings of one line, so an always
    // finding stays ahead of a sum starting there.
    std::stable_sort(report.findings.begin(), report.findings.end(),
        [](const DoseFinding& a, const DoseFinding& b) { return a.line < b.line; });
    return report;
}

QString doseFindingText(const DoseFinding& finding)
{
    // Summed findings give 合计 in grams with the joined names; others keep the quantity and unit as
    // written.
    const QString dose = finding.summed
        ? QStringLiteral("【%1】合计%2克").arg(finding.nameAsWritten, finding.quantity.toString())
        : QStringLiteral("【%1】%2%3").arg(finding.nameAsWritten, finding.quantity.toString(), finding.unit);
    const DoseLimit& limit = finding.limit;
    // A source beginning with 药典 decides whether the text names the pharmacopoeia.
    const bool pharmacopoeia = limit.source.startsWith(QStringLiteral("药典"));
    QString range;
    // Three cases: a range, labelled 本院用量 when local; external use only; or no oral dose listed,
    // with the note in brackets.
    if (limit.hasOralRange())
        range = QStringLiteral("%1%2～%3克")
                    .arg(limit.local ? QStringLiteral("本院用量")
                                     : (pharmacopoeia ? QStringLiteral("药典用量") : QStringLiteral("用量")),
                        limit.lowest->toString(), limit.highest->toString());
    else if (limit.externalOnly)
        range = pharmacopoeia ? QStringLiteral("药典只供外用") : QStringLiteral("只供外用");
    else
        range = QStringLiteral("%1未列内服用量（%2）")
                    .arg(pharmacopoeia ? QStringLiteral("药典") : QString(), limit.note);
    QString text = QStringLiteral("%1，%2（%3）").arg(dose, range, limit.toxicity);
    // The always text is added after a semicolon, whether or not the dose is over.
    if (!limit.always.isEmpty())
        text += QStringLiteral("；") + limit.always;
    return text;
}

QString uncheckedDoseText(const UncheckedDose& unchecked)
{
    return QStringLiteral("剂量无法核对：【%1】%2%3，%4")
        .arg(unchecked.nameAsWritten, unchecked.quantity.toString(), unchecked.unit, unchecked.reason);
}

QString doseWarningText(const DoseReport& report)
{
    QStringList lines;
    for (const DoseFinding& finding : report.findings)
        lines << doseFindingText(finding);
    for (const UncheckedDose& unchecked : report.unchecked)
        lines << uncheckedDoseText(unchecked);
    // Findings come first, then unchecked lines, one per line; an empty report gives an empty
    // string.
    return lines.join(QLatin1Char('\n'));
}

} // namespace clinic
