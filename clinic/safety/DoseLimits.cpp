#include "clinic/safety/DoseLimits.h"

#include "DoseLimitsText.h"
#include "clinic/safety/IncompatibilityRules.h"

#include <QHash>
#include <algorithm>

namespace clinic {

namespace {

const QStringList& toxicityMarks()
{
    static const QStringList marks{kToxicityGreat, kToxicityPlain, kToxicityMild};
    return marks;
}

// A dose in grams as the table writes it: empty for none.
std::optional<Decimal4> readGrams(const QString& text, bool* ok)
{
    *ok = true;
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<Decimal4> value = Decimal4::parse(text.trimmed());
    if (!value || *value <= Decimal4())
        *ok = false;
    return value;
}

QString gramsText(const std::optional<Decimal4>& value)
{
    return value ? value->toString() : QString();
}

bool tableExists(Database& db, const QString& table)
{
    return !db.tableColumns(table).isEmpty();
}

// The weight units the check reads, as milligrams per unit.
std::optional<int> milligramsPerUnit(const QString& unit)
{
    const QString u = unit.trimmed().toLower();
    if (u == QLatin1String("g") || u == QStringLiteral("克"))
        return 1000;
    if (u == QLatin1String("mg") || u == QStringLiteral("毫克"))
        return 1;
    return std::nullopt;
}

} // namespace

QList<DoseLimit> parseDoseLimits(const QString& text)
{
    QList<DoseLimit> limits;
    for (const TableFileRow& row : readTableFile(text, QStringLiteral("药典用量"), 7)) {
        const QStringList& fields = row.fields;
        const QString& where = row.where;
        DoseLimit limit;
        limit.name = fields[0].trimmed();
        bool lowOk = true, highOk = true;
        limit.lowest = readGrams(fields[1], &lowOk);
        limit.highest = readGrams(fields[2], &highOk);
        limit.toxicity = fields[3].trimmed();
        limit.externalOnly = fields[4].trimmed() == QStringLiteral("是");
        limit.source = fields[5].trimmed();
        limit.note = fields[6].trimmed();
        if (limit.name.isEmpty())
            throw RuleFileError(where + QStringLiteral("药名不能为空。"));
        if (!lowOk || !highOk || limit.lowest.has_value() != limit.highest.has_value()
            || (limit.lowest && *limit.lowest > *limit.highest))
            throw RuleFileError(where + QStringLiteral("最低、最高用量须是大于0的克数（最低不大于最高），或都空着。"));
        if (!toxicityMarks().contains(limit.toxicity))
            throw RuleFileError(where + QStringLiteral("毒性须是有大毒、有毒或有小毒。"));
        if (limit.externalOnly && limit.highest)
            throw RuleFileError(where + QStringLiteral("只外用的药不能有内服用量。"));
        for (const DoseLimit& earlier : limits)
            if (earlier.name == limit.name)
                throw RuleFileError(where + QStringLiteral("药名“%1”重复。").arg(limit.name));
        limits << limit;
    }
    return limits;
}

const QList<DoseLimit>& builtInDoseLimits()
{
    static const QList<DoseLimit> limits = parseDoseLimits(QString::fromUtf8(kDoseLimitsTsv));
    return limits;
}

QList<DoseLimit> loadDoseLimits(Database& db)
{
    QList<DoseLimit> limits = builtInDoseLimits();
    if (!tableExists(db, kLocalDoseTable))
        return limits;
    QHash<QString, Row> local;
    for (const Row& row : db.query(QStringLiteral("select 药名, 最低, 最高, 备注 from 本院用量")).rows)
        local.insert(row.text(dosecol::kName), row);
    for (DoseLimit& limit : limits) {
        const auto it = local.constFind(limit.name);
        if (it == local.cend())
            continue;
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
    const auto builtIn = std::find_if(builtInDoseLimits().cbegin(), builtInDoseLimits().cend(),
        [&](const DoseLimit& limit) { return limit.name == drug; });
    if (builtIn == builtInDoseLimits().cend())
        return QStringLiteral("药典用量表中没有“%1”：只核对药典标明有毒的药。").arg(drug);
    bool lowOk = true, highOk = true;
    const std::optional<Decimal4> low = readGrams(lowest, &lowOk);
    const std::optional<Decimal4> high = readGrams(highest, &highOk);
    if (!lowOk || !low)
        return QStringLiteral("本院最低用量须是大于0的克数，如 1.5。");
    if (!highOk || !high)
        return QStringLiteral("本院最高用量须是大于0的克数，如 3。");
    if (*low > *high)
        return QStringLiteral("本院最低用量不能大于最高用量。");
    Transaction transaction(db);
    // A file gets the table on first use; a server database has it from its
    // schema, in the server's types.
    createLocalDoseTable(db);
    db.execute(QStringLiteral("insert into 本院用量 (药名, 最低, 最高, 备注) values (?, ?, ?, ?)"
                              " on conflict (药名) do update set 最低=excluded.最低, 最高=excluded.最高,"
                              " 备注=excluded.备注"),
        {drug, low->toDouble(), high->toDouble(), note.trimmed()});
    transaction.commit();
    return QString();
}

void deleteLocalDoseLimit(Database& db, const QString& name)
{
    if (tableExists(db, kLocalDoseTable))
        db.execute(QStringLiteral("delete from 本院用量 where 药名=?"), {name.trimmed()});
}

RowSet doseLimitListRows(Database& db)
{
    QHash<QString, DoseLimit> local;
    for (const DoseLimit& limit : loadDoseLimits(db))
        if (limit.local)
            local.insert(limit.name, limit);
    RowSet rows;
    rows.columns = QSharedPointer<const Columns>::create(QStringList{QStringLiteral("药名"), QStringLiteral("毒性"),
        QStringLiteral("药典最低"), QStringLiteral("药典最高"), QStringLiteral("本院最低"), QStringLiteral("本院最高"),
        QStringLiteral("只外用"), QStringLiteral("出处"), QStringLiteral("备注")});
    for (const DoseLimit& limit : builtInDoseLimits()) {
        const DoseLimit own = local.value(limit.name);
        rows.rows.push_back(Row(rows.columns,
            {limit.name, limit.toxicity, gramsText(limit.lowest), gramsText(limit.highest), gramsText(own.lowest),
                gramsText(own.highest), limit.externalOnly ? QStringLiteral("是") : QString(), limit.source,
                own.local && !own.note.isEmpty() ? own.note : limit.note}));
    }
    return rows;
}

QList<int> DoseReport::flaggedLines() const
{
    QList<int> lines;
    for (const DoseFinding& finding : findings)
        if (!lines.contains(finding.line))
            lines << finding.line;
    std::sort(lines.begin(), lines.end());
    return lines;
}

DoseReport CheckDoses(const QList<DoseLine>& lines, const QList<DoseLimit>& limits, const DrugNameTable& names)
{
    QHash<QString, const DoseLimit*> limitOf;
    for (const DoseLimit& limit : limits)
        limitOf.insert(limit.name, &limit);
    DoseReport report;
    for (int i = 0; i < lines.size(); ++i) {
        const DoseLine& line = lines[i];
        const DoseLimit* limit = limitOf.value(names.nameOf(line.name));
        if (!limit)
            continue;
        const DoseFinding finding{i, line.name.trimmed(), line.quantity, line.unit.trimmed(), *limit};
        if (!limit->hasOralRange()) {
            report.findings << finding;
            continue;
        }
        const std::optional<int> perUnit = milligramsPerUnit(line.unit);
        if (!perUnit) {
            ++report.uncheckedLines;
            continue;
        }
        // Compared in ten-thousandths of a milligram, exactly, without a range error.
        const __int128 dose = __int128(line.quantity.raw()) * *perUnit;
        const __int128 highest = __int128(limit->highest->raw()) * 1000;
        if (dose > highest)
            report.findings << finding;
    }
    return report;
}

QString doseFindingText(const DoseFinding& finding)
{
    const QString dose
        = QStringLiteral("【%1】%2%3").arg(finding.nameAsWritten, finding.quantity.toString(), finding.unit);
    const DoseLimit& limit = finding.limit;
    QString range;
    if (limit.hasOralRange())
        range = QStringLiteral("%1%2～%3克")
                    .arg(limit.local ? QStringLiteral("本院用量") : QStringLiteral("药典用量"),
                        limit.lowest->toString(), limit.highest->toString());
    else if (limit.externalOnly)
        range = QStringLiteral("药典只供外用");
    else
        range = QStringLiteral("药典未列内服用量（%1）").arg(limit.note);
    return QStringLiteral("%1，%2（%3）").arg(dose, range, limit.toxicity);
}

QString doseWarningText(const DoseReport& report)
{
    QStringList lines;
    for (const DoseFinding& finding : report.findings)
        lines << doseFindingText(finding);
    if (report.uncheckedLines > 0)
        lines << QStringLiteral("另有%1味有毒药的单位不是克或毫克，未能核对用量。").arg(report.uncheckedLines);
    return lines.join(QLatin1Char('\n'));
}

} // namespace clinic
