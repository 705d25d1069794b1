/*
 * Parses the compiled-in tab-separated rule source into IncompatibilityRule values and keeps the
 * table 配伍禁忌 in step with it. ensureIncompatibilityRules creates the table when it is missing and
 * inserts the built-in rules it lacks, matched by group and rule name, so the clinic's edits and
 * switched-off rules stay. readIncompatibilityRules reaches the same result without writing, by
 * appending those missing built-in rules in memory. The maintenance functions add clinic rules,
 * switch rules on or off and delete non-built-in ones. Each side is stored as one text joined with
 * 、 and split back by splitRuleNames.
 */
#include "clinic/safety/IncompatibilityRules.h"

#include "IncompatibilityRulesText.h"

#include <QRegularExpression>
#include <QSet>

namespace clinic {

QStringList splitRuleNames(const QString& text)
{
    // Splits on 、 and on both ASCII and full-width commas, then trims and drops empty and repeated
    // names: "甘草、 甘草,,海藻" gives 甘草, 海藻.
    static const QRegularExpression separators(QStringLiteral("[、,，]"));
    QStringList names;
    for (const QString& part : text.split(separators)) {
        const QString name = part.trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

QString joinRuleNames(const QStringList& names)
{
    // Always joins with 、, so names read apart by commas are stored with 、; splitRuleNames reads
    // the text back to the same list unless a name itself holds a separator.
    return names.join(QStringLiteral("、"));
}

QList<TableFileRow> readTableFile(const QString& text, const QString& tableName, int fieldCount)
{
    QList<TableFileRow> rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Lines are counted over all lines, skipped ones included, so the number in a message matches
    // the line in the source.
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Dropping a trailing carriage return makes CRLF files split into the same fields as LF
        // files.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only a # in the first column marks a comment; an indented # line is read as a row.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        TableFileRow row{i + 1, line.split(QLatin1Char('\t')), tableName + QStringLiteral("第%1行：").arg(i + 1)};
        // Fields are split on every tab and not trimmed, so a trailing tab adds an empty field and
        // fails the count.
        if (row.fields.size() != fieldCount)
            throw RuleFileError(row.where
                + QStringLiteral("应有%1个以制表符分隔的字段，实有%2个。").arg(fieldCount).arg(row.fields.size()));
        rows << row;
    }
    return rows;
}

QList<IncompatibilityRule> parseIncompatibilityRules(const QString& text)
{
    static const QStringList groups{
        kGroupEighteenOpposed, kGroupNineteenFeared, kGroupPregnancyForbidden, kGroupPregnancyCaution};
    QList<IncompatibilityRule> rules;
    for (const TableFileRow& row : readTableFile(text, QStringLiteral("配伍禁忌规则"), 5)) {
        const QStringList& fields = row.fields;
        const QString& where = row.where;
        IncompatibilityRule rule;
        rule.group = fields[0].trimmed();
        rule.name = fields[1].trimmed();
        rule.sideA = splitRuleNames(fields[2]);
        rule.sideB = splitRuleNames(fields[3]);
        rule.source = fields[4].trimmed();
        // Every rule this parser returns is marked built-in.
        rule.builtIn = true;
        if (!groups.contains(rule.group))
            throw RuleFileError(where + QStringLiteral("未知的组别“%1”。").arg(rule.group));
        if (rule.name.isEmpty() || rule.sideA.isEmpty())
            throw RuleFileError(where + QStringLiteral("规则名和甲方不能为空。"));
        // A pair group needs side B and a pregnancy group must have none; the equality holds
        // exactly in the two wrong cases.
        if (rule.isPair() == rule.sideB.isEmpty())
            throw RuleFileError(where
                + (rule.isPair() ? QStringLiteral("十八反、十九畏的规则须有乙方。")
                                 : QStringLiteral("妊娠禁忌的规则不能有乙方。")));
        // The repeat check goes through the earlier rules by group and name, the same pair the
        // table's unique constraint uses.
        for (const IncompatibilityRule& earlier : rules)
            if (earlier.group == rule.group && earlier.name == rule.name)
                throw RuleFileError(where + QStringLiteral("规则“%1”重复。").arg(rule.name));
        rules << rule;
    }
    return rules;
}

const QList<IncompatibilityRule>& builtInIncompatibilityRules()
{
    // Parsed on the first call through a function-local static; a malformed compiled-in source
    // throws from that call.
    static const QList<IncompatibilityRule> rules
        = parseIncompatibilityRules(QString::fromUtf8(kIncompatibilityRulesTsv));
    return rules;
}

namespace {
QString ruleKey(const QString& group, const QString& name)
{
    // A tab keeps group and name apart inside the single set key.
    return group + QLatin1Char('\t') + name;
}

bool hasRulesTable(Database& db)
{
    // The table counts as present when tableColumns reports any column for it.
    return !db.tableColumns(QStringLiteral("配伍禁忌")).isEmpty();
}

// The built-in rules the table does not hold (by group and name); all of
// them without a table.
QList<IncompatibilityRule> builtInRulesMissing(Database& db, bool hasTable)
{
    QSet<QString> present;
    if (hasTable)
        for (const Row& row : db.query(QStringLiteral("select 组别, 规则名 from 配伍禁忌")).rows)
            present.insert(ruleKey(row.text(rulecol::kGroup), row.text(rulecol::kName)));
    QList<IncompatibilityRule> missing;
    for (const IncompatibilityRule& rule : builtInIncompatibilityRules())
        if (!present.contains(ruleKey(rule.group, rule.name)))
            missing << rule;
    return missing;
}

} // namespace

void createIncompatibilityRulesTable(Database& db)
{
    // Only a local file gets the table here; on a server the call does nothing. The unique (组别,
    // 规则名) constraint is what the insert's on conflict do nothing relies on.
    if (!db.isServer())
        db.execute(QStringLiteral("create table if not exists 配伍禁忌 ("
                                  " ID integer primary key autoincrement,"
                                  " 组别 text collate nocase not null,"
                                  " 规则名 text collate nocase not null,"
                                  " 甲方 text collate nocase not null,"
                                  " 乙方 text collate nocase not null default '',"
                                  " 出处 text collate nocase not null default '',"
                                  " 启用 integer not null default 1,"
                                  " 内置 integer not null default 0,"
                                  " unique (组别, 规则名))"));
}

void ensureIncompatibilityRules(Database& db)
{
    // Nothing is written when the table and every built-in rule are there, so
    // a file that is only read (or read-only) is left alone.
    const bool hasTable = hasRulesTable(db);
    const QList<IncompatibilityRule> missing = builtInRulesMissing(db, hasTable);
    if (hasTable && missing.isEmpty())
        return;

    // Table creation and all inserts are committed together at commit.
    Transaction transaction(db);
    // A file gets the table on first use; a server database has it from its
    // schema, in the server's types.
    createIncompatibilityRulesTable(db);
    // on conflict do nothing lets a row that appeared between the read above and this insert
    // stand, instead of failing the whole transaction.
    for (const IncompatibilityRule& rule : missing)
        db.execute(QStringLiteral("insert into 配伍禁忌 (组别, 规则名, 甲方, 乙方, 出处, 启用, 内置) "
                                  "values (?, ?, ?, ?, ?, 1, 1) on conflict do nothing"),
            {rule.group, rule.name, joinRuleNames(rule.sideA), joinRuleNames(rule.sideB), rule.source});
    transaction.commit();
}

QList<IncompatibilityRule> loadIncompatibilityRules(Database& db)
{
    // Writes first, so the rules read next include every built-in rule as a table row with its ID.
    ensureIncompatibilityRules(db);
    return readIncompatibilityRules(db);
}

QList<IncompatibilityRule> readIncompatibilityRules(Database& db)
{
    const bool hasTable = hasRulesTable(db);
    QList<IncompatibilityRule> rules;
    if (hasTable) {
        // Only switched-on rows are read, in ID order.
        const RowSet rows = db.query(QStringLiteral("select * from 配伍禁忌 where 启用<>0 order by ID"));
        for (const Row& row : rows.rows) {
            IncompatibilityRule rule;
            rule.id = row.integer(rulecol::kId);
            rule.group = row.text(rulecol::kGroup);
            rule.name = row.text(rulecol::kName);
            rule.sideA = splitRuleNames(row.text(rulecol::kSideA));
            rule.sideB = splitRuleNames(row.text(rulecol::kSideB));
            rule.source = row.text(rulecol::kSource);
            rule.enabled = row.boolean(rulecol::kEnabled);
            rule.builtIn = row.boolean(rulecol::kBuiltIn);
            rules << rule;
        }
    }
    // Built-in rules the table lacks are appended with id 0, having no row yet. A built-in rule
    // the table holds but has switched off is present by key, so it is not added back.
    for (IncompatibilityRule rule : builtInRulesMissing(db, hasTable)) {
        rule.builtIn = true;
        rules << rule;
    }
    return rules;
}

QString incompatibilityRuleListSql()
{
    return QStringLiteral("select ID, 组别, 规则名, 甲方, 乙方, 出处,"
                          " case when 启用<>0 then '是' else '否' end as 启用,"
                          " case when 内置<>0 then '是' else '否' end as 内置"
                          " from 配伍禁忌 order by 内置 desc, ID");
}

QString addLocalIncompatibilityRule(Database& db, const IncompatibilityRule& rule)
{
    // The group and name are trimmed before validation and storage; the sides arrive already as
    // lists.
    const QString group = rule.group.trimmed();
    const QString name = rule.name.trimmed();
    static const QStringList groups{
        kGroupEighteenOpposed, kGroupNineteenFeared, kGroupPregnancyForbidden, kGroupPregnancyCaution};
    if (!groups.contains(group))
        return QStringLiteral("请选择组别：十八反、十九畏、妊娠禁用或妊娠慎用。");
    if (name.isEmpty())
        return QStringLiteral("规则名不能为空。");
    if (rule.sideA.isEmpty())
        return QStringLiteral("甲方药名不能为空。");
    // probe carries only the group, so isPair can decide whether side B is required or forbidden.
    IncompatibilityRule probe;
    probe.group = group;
    if (probe.isPair() && rule.sideB.isEmpty())
        return QStringLiteral("十八反、十九畏的规则须填写乙方药名。");
    if (!probe.isPair() && !rule.sideB.isEmpty())
        return QStringLiteral("妊娠禁忌的规则只填甲方药名。");
    // Making sure the built-in rules are in the table first means a clinic rule with a built-in
    // rule's group and name is refused here, rather than later making that built-in rule's insert
    // do nothing.
    ensureIncompatibilityRules(db);
    // On a file the columns collate nocase, so a name that differs only in letter case counts as
    // taken.
    if (db.scalar(QStringLiteral("select count(*) from 配伍禁忌 where 组别=? and 规则名=?"), {group, name}).toInt() > 0)
        return QStringLiteral("%1中已有名为“%2”的规则。").arg(group, name);
    // Added switched on and not built-in; the sides are stored joined with 、 and the source is
    // trimmed.
    db.execute(QStringLiteral(
                   "insert into 配伍禁忌 (组别, 规则名, 甲方, 乙方, 出处, 启用, 内置) values (?, ?, ?, ?, ?, 1, 0)"),
        {group, name, joinRuleNames(rule.sideA), joinRuleNames(rule.sideB), rule.source.trimmed()});
    return QString();
}

void setIncompatibilityRuleEnabled(Database& db, qint64 id, bool enabled)
{
    // An ID with no row changes nothing; built-in rules can be switched off this way though not
    // deleted.
    db.execute(QStringLiteral("update 配伍禁忌 set 启用=? where ID=?"), {enabled ? 1 : 0, id});
}

QString deleteIncompatibilityRule(Database& db, qint64 id)
{
    const QVariant builtIn = db.scalar(QStringLiteral("select 内置 from 配伍禁忌 where ID=?"), {id});
    // A null result means no row has this ID.
    if (builtIn.isNull())
        return QStringLiteral("该规则已不存在，请刷新。");
    if (builtIn.toInt() != 0)
        return QStringLiteral("内置规则不能删除，只能停用。");
    // The 内置=0 condition repeats the built-in check inside the delete itself.
    db.execute(QStringLiteral("delete from 配伍禁忌 where ID=? and 内置=0"), {id});
    return QString();
}

} // namespace clinic
