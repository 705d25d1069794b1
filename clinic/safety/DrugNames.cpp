/*
 * Maps the ways a drug is written to the drug names the safety rules use, and resolves a
 * prescription line to a drug and its chain of parent forms. DrugNameTable indexes rows by
 * writing. parseDrugNames validates the compiled-in table, and loadDrugNames appends the clinic's
 * own writings from 本院药名 without letting them replace built-in ones. resolveLineDrug reads
 * processing words in a line's note to move between raw and processed forms; the lineage it
 * returns is what CheckDoses walks to find a dose row. findUnknownWritings scans catalogue and
 * template names that contain a checked drug's writing but are not listed themselves.
 */
#include "clinic/safety/DrugNames.h"

#include "DrugNamesText.h"
#include "clinic/library/LineText.h"
#include "clinic/safety/DoseLimits.h"
#include "clinic/safety/IncompatibilityRules.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace clinic {

DrugNameTable::DrugNameTable(const QList<DrugNameRow>& rows)
    : m_rows(rows)
{
    // The index stores row positions, not pointers, so a copied table stays consistent; insert
    // replaces, so a repeated writing would resolve to its last row.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows[i].writing, i);
}

const DrugNameRow* DrugNameTable::find(const QString& writing) const
{
    // Only surrounding blanks are ignored; the match is otherwise exact.
    const auto it = m_index.constFind(writing.trimmed());
    return it == m_index.cend() ? nullptr : &m_rows[*it];
}

QString DrugNameTable::nameOf(const QString& writing) const
{
    const DrugNameRow* row = find(writing);
    // An unknown writing stands for itself, trimmed.
    return row ? row->name : writing.trimmed();
}

QStringList DrugNameTable::lineageOf(const QString& name) const
{
    QStringList lineage;
    QString current = name;
    // A parent is a 药名 of its own; the walk stops at a loop all the same.
    while (!current.isEmpty() && !lineage.contains(current)) {
        lineage << current;
        const DrugNameRow* row = find(current);
        current = row && row->name == current ? row->parent : QString();
    }
    return lineage;
}

QStringList DrugNameTable::drugNames() const
{
    QStringList names;
    for (const DrugNameRow& row : m_rows)
        if (row.writing == row.name)
            names << row.name;
    return names;
}

DrugNameTable parseDrugNames(const QString& text)
{
    QList<DrugNameRow> rows;
    QList<int> lineOf; // the source line of each row, for the messages
    QHash<QString, int> seen;
    // Each row has four fields; line.line is kept so later checks can name the source line.
    for (const TableFileRow& line : readTableFile(text, QStringLiteral("药名对照"), 4)) {
        const QStringList& fields = line.fields;
        const QString& where = line.where;
        const DrugNameRow row{fields[0].trimmed(), fields[1].trimmed(), fields[2].trimmed(), fields[3].trimmed()};
        if (row.writing.isEmpty() || row.name.isEmpty())
            throw RuleFileError(where + QStringLiteral("写法和药名不能为空。"));
        // Only a drug's own row may carry a parent, which is the only kind of row lineageOf
        // follows.
        if (!row.parent.isEmpty() && row.writing != row.name)
            throw RuleFileError(where + QStringLiteral("上级只写在药名本身的那一行。"));
        // A repeated writing is reported together with the line where it first appeared.
        if (seen.contains(row.writing))
            throw RuleFileError(
                where + QStringLiteral("写法“%1”已在第%2行出现。").arg(row.writing).arg(seen.value(row.writing)));
        seen.insert(row.writing, line.line);
        rows << row;
        lineOf << line.line;
    }
    // The second pass runs after every row is read, so a name or parent may refer to a row further
    // down the file.
    DrugNameTable table(rows);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Every name used must have a row whose writing is that name.
        const DrugNameRow* target = table.find(rows[i].name);
        if (!target || target->name != rows[i].name)
            throw RuleFileError(
                QStringLiteral("药名对照第%1行：药名“%2”须有一行写法与药名都是它。").arg(lineOf[i]).arg(rows[i].name));
        if (!rows[i].parent.isEmpty()) {
            const DrugNameRow* parent = table.find(rows[i].parent);
            // A parent must be another drug name with its own row; a row naming itself is refused,
            // and longer cycles are stopped by lineageOf.
            if (!parent || parent->name != rows[i].parent || rows[i].parent == rows[i].name)
                throw RuleFileError(QStringLiteral("药名对照第%1行：上级“%2”须是另一个药名。")
                                        .arg(lineOf[i])
                                        .arg(rows[i].parent));
        }
    }
    return table;
}

const DrugNameTable& builtInDrugNames()
{
    // Parsed once, on first call.
    static const DrugNameTable table = parseDrugNames(QString::fromUtf8(kDrugNamesTsv));
    return table;
}

// ---- the form a line's note names ----

namespace {

// How a processing word of a note is written into a drug's name: as a
// prefix (制 → 制川乌) or a suffix (霜 → 巴豆霜), in the order tried.
struct ProcessingWord
{
    const char16_t* word;
    // True for the words that mark a raw form; resolveLineDrug keeps these apart from processing
    // words.
    bool raw;
    // Affixes are tried in the order listed, prefixes before suffixes.
    std::initializer_list<const char16_t*> prefixes;
    std::initializer_list<const char16_t*> suffixes;
};

// The reviewed list. A word not here (生晒, 野生, 去皮, 破八片, 饮片, 10g/袋)
// says nothing about the drug's form.
const ProcessingWord kProcessingWords[] = {
    {u"生", true, {u"生"}, {}},
    {u"生用", true, {u"生"}, {}},
    {u"生品", true, {u"生"}, {}},
    {u"制", false, {u"制"}, {}},
    {u"制用", false, {u"制"}, {}},
    {u"炮制", false, {u"制"}, {}},
    {u"炙", false, {u"炙", u"制"}, {}},
    {u"炙用", false, {u"炙", u"制"}, {}},
    {u"炮", false, {u"炮", u"制"}, {}},
    {u"炮用", false, {u"炮", u"制"}, {}},
    {u"煨", false, {u"煨", u"制"}, {}},
    {u"醋", false, {u"醋", u"制"}, {}},
    {u"醋制", false, {u"醋", u"制"}, {}},
    {u"醋炙", false, {u"醋", u"制"}, {}},
    {u"姜", false, {u"姜", u"制"}, {}},
    {u"姜制", false, {u"姜", u"制"}, {}},
    {u"姜汁制", false, {u"姜", u"制"}, {}},
    {u"法", false, {u"法"}, {}},
    {u"法制", false, {u"法"}, {}},
    {u"清", false, {u"清"}, {}},
    {u"蜜", false, {u"蜜", u"炙", u"制"}, {}},
    {u"蜜炙", false, {u"蜜", u"炙", u"制"}, {}},
    {u"酒", false, {u"酒"}, {}},
    {u"酒炙", false, {u"酒"}, {}},
    {u"酒制", false, {u"酒"}, {}},
    {u"炒", false, {u"炒"}, {}},
    {u"烫", false, {u"烫"}, {}},
    {u"煅", false, {u"煅"}, {}},
    {u"米炒", false, {u"米炒", u"米"}, {}},
    {u"去油制霜", false, {}, {u"霜"}},
    {u"制霜", false, {}, {u"霜"}},
    {u"霜", false, {}, {u"霜"}},
    {u"粉", false, {}, {u"粉"}},
    {u"研粉", false, {}, {u"粉"}},
};

const ProcessingWord* processingWord(const QString& word)
{
    // Exact match on the whole note word; the first entry with that word is returned.
    for (const ProcessingWord& w : kProcessingWords)
        if (word == QString::fromUtf16(w.word))
            return &w;
    return nullptr;
}

// The words of a note: split at commas, enumeration commas, semicolons,
// colons and blanks; brackets are dropped.
QStringList noteWords(const QString& grade)
{
    // The expression is compiled once; "制，先煎(包)" gives 制, 先煎 and 包.
    static const QRegularExpression separators(QStringLiteral("[，,、；;：:\\s()（）]+"));
    QStringList words;
    for (const QString& word : grade.split(separators, Qt::SkipEmptyParts))
        words << word;
    return words;
}

// Whether a writing names a processed form by its first character (制川乌,
// 炙甘遂, 法半夏): the rest is a writing of the table.
bool writesProcessedForm(const QString& writing, const DrugNameTable& names)
{
    static const QString marks = QStringLiteral("制炙炮煨醋姜法清蜜酒炒烫煅熟淡");
    // The size test leaves at least two characters after the mark: 制川乌 counts when 川乌 is a writing
    // of the table, while a two-character writing never does.
    return writing.size() > 2 && marks.contains(writing.front()) && names.find(writing.mid(1));
}

} // namespace

LineDrug resolveLineDrug(const QString& writing, const QString& grade, const DrugNameTable& names)
{
    const QString written = writing.trimmed();
    LineDrug drug;
    drug.name = names.nameOf(written);
    // An empty writing returns an empty name and an empty lineage.
    if (written.isEmpty())
        return drug;
    QList<const ProcessingWord*> processed;
    bool raw = false;
    // Only listed words count: any raw word sets raw, and processing words are kept in note order.
    for (const QString& word : noteWords(grade))
        if (const ProcessingWord* w = processingWord(word)) {
            if (w->raw)
                raw = true;
            else
                processed << w;
        }
    // 生附子 with "炮", 制川乌 with "生": the name and the note disagree.
    const bool writtenRaw = written.startsWith(u'生') && written.size() > 2 && names.find(written.mid(1));
    // There are three conflicts: raw and processed words in one note, a raw word on a processed
    // writing, and a processed word on a raw writing.
    const bool contradicting = (raw && !processed.isEmpty()) || (raw && writesProcessedForm(written, names))
        || (!processed.isEmpty() && writtenRaw);
    if (contradicting) {
        drug.unreadable = QStringLiteral("规格“%1”与药名“%2”的生、制说法相互矛盾").arg(grade.trimmed(), written);
        // The lineage of the plain reading is still set, so CheckDoses finds the dose row and
        // lists the line as unchecked with this reason.
        drug.lineage = names.lineageOf(drug.name);
        return drug;
    }
    // The writing the first processing word makes, tried on the name as
    // written and on the 药名 it means.
    const QStringList bases{written, drug.name};
    // Each affix is tried on the writing, then on its 药名, and the 药名 of the first table writing
    // formed is returned: 炙 on 甘遂 tries 炙甘遂, then 制甘遂.
    const auto formed = [&](const ProcessingWord& w) -> QString {
        for (const char16_t* prefix : w.prefixes)
            for (const QString& base : bases)
                if (const DrugNameRow* row = names.find(QString::fromUtf16(prefix) + base))
                    return row->name;
        for (const char16_t* suffix : w.suffixes)
            for (const QString& base : bases)
                if (const DrugNameRow* row = names.find(base + QString::fromUtf16(suffix)))
                    return row->name;
        return QString();
    };
    if (raw) {
        // With a raw word, the name becomes the 生 form when the table has one; otherwise the plain
        // reading stays.
        if (const QString name = formed(*processingWord(QStringLiteral("生"))); !name.isEmpty())
            drug.name = name;
    } else {
        bool found = false;
        // The first processing word that forms a known writing wins, and later words are ignored.
        for (const ProcessingWord* w : std::as_const(processed))
            if (const QString name = formed(*w); !name.isEmpty()) {
                drug.name = name;
                found = true;
                break;
            }
        // A raw form processed (盐附子, 炮) is the drug it is a form of.
        const QStringList lineage = names.lineageOf(drug.name);
        // No form was found for a processing word, so the drug steps up one generation: a raw form
        // whose row names a parent becomes that parent.
        if (!found && !processed.isEmpty() && lineage.size() > 1)
            drug.name = lineage[1];
    }
    // The lineage is rebuilt for the final name, which CheckDoses walks in order.
    drug.lineage = names.lineageOf(drug.name);
    return drug;
}

// ---- the clinic's own writings ----

namespace {

bool tableExists(Database& db, const QString& table)
{
    // A table counts as present when it reports at least one column.
    return !db.tableColumns(table).isEmpty();
}

} // namespace

void createLocalNamesTable(Database& db)
{
    // A server database has the table from its schema; "if not exists" makes repeated calls on a
    // file do nothing.
    if (!db.isServer())
        db.execute(QStringLiteral("create table if not exists 本院药名 ("
                                  " ID integer primary key autoincrement,"
                                  " 写法 text collate nocase not null unique,"
                                  " 药名 text collate nocase not null default '',"
                                  " 备注 text collate nocase not null default '')"));
}

DrugNameTable loadDrugNames(Database& db)
{
    // Without the table, a copy of the built-in table is returned.
    if (!tableExists(db, kLocalNamesTable))
        return builtInDrugNames();
    QList<DrugNameRow> rows = builtInDrugNames().rows();
    for (const Row& row :
        db.query(QStringLiteral("select 写法, 药名, 备注 from 本院药名 order by ID")).rows) {
        const QString writing = row.text(QStringLiteral("写法")).trimmed();
        // Blank writings and writings the built-in table already has are skipped, so a clinic
        // cannot redirect a built-in writing.
        if (writing.isEmpty() || builtInDrugNames().find(writing))
            continue;
        const QString name = row.text(QStringLiteral("药名")).trimmed();
        // A writing marked as no drug of the rules means itself.
        rows << DrugNameRow{writing, name.isEmpty() ? writing : name, row.text(QStringLiteral("备注")), {}, true};
    }
    return DrugNameTable(rows);
}

QString setLocalDrugName(Database& db, const QString& writing, const QString& name, const QString& note)
{
    const QString w = writing.trimmed();
    const QString n = name.trimmed();
    if (w.isEmpty())
        return QStringLiteral("写法不能为空。");
    // The limits count QString characters after trimming.
    if (w.size() > 50 || n.size() > 50 || note.trimmed().size() > 255)
        return QStringLiteral("写法、药名不能超过50个字符，备注不能超过255个字符。");
    if (const DrugNameRow* row = builtInDrugNames().find(w))
        return QStringLiteral("“%1”已是内置的写法（指%2），不能改动。").arg(w, row->name);
    // A non-empty name must be a drug name of the built-in table, not just any writing; an empty
    // name is stored as given.
    if (!n.isEmpty() && !builtInDrugNames().drugNames().contains(n))
        return QStringLiteral("药名“%1”不是规则和用量表中的药名。").arg(n);
    Transaction transaction(db);
    createLocalNamesTable(db);
    // Upsert on the unique 写法: setting a writing again replaces its name and note.
    db.execute(QStringLiteral("insert into 本院药名 (写法, 药名, 备注) values (?, ?, ?)"
                              " on conflict (写法) do update set 药名=excluded.药名, 备注=excluded.备注"),
        {w, n, note.trimmed()});
    transaction.commit();
    return QString();
}

void deleteLocalDrugName(Database& db, const QString& writing)
{
    if (tableExists(db, kLocalNamesTable))
        db.execute(QStringLiteral("delete from 本院药名 where 写法=?"), {writing.trimmed()});
}

RowSet localDrugNameRows(Database& db)
{
    RowSet rows;
    rows.columns = QSharedPointer<const Columns>::create(
        QStringList{QStringLiteral("写法"), QStringLiteral("药名"), QStringLiteral("备注")});
    if (!tableExists(db, kLocalNamesTable))
        return rows;
    for (const Row& row :
        db.query(QStringLiteral("select 写法, 药名, 备注 from 本院药名 order by 写法")).rows) {
        // An empty name is shown as 不是规则中的药, matching how loadDrugNames treats it.
        const QString name = row.text(QStringLiteral("药名"));
        rows.rows.push_back(Row(rows.columns,
            {row.text(QStringLiteral("写法")), name.isEmpty() ? QStringLiteral("不是规则中的药") : name,
                row.text(QStringLiteral("备注"))}));
    }
    return rows;
}

QList<UnknownWriting> findUnknownWritings(Database& db)
{
    // Local writings are included, so a name the clinic has already mapped or marked is found by
    // find below and skipped.
    const DrugNameTable names = loadDrugNames(db);
    // The drugs the checks know: those of a rule or of the dose table.
    QSet<QString> checked;
    // The rule sides hold writings, so each is mapped through nameOf to the drug name compared
    // later.
    for (const IncompatibilityRule& rule : builtInIncompatibilityRules())
        for (const QStringList* side : {&rule.sideA, &rule.sideB})
            for (const QString& n : *side)
                checked.insert(names.nameOf(n));
    for (const DoseLimit& limit : builtInDoseLimits())
        checked.insert(limit.name);
    // The writings to look for inside a name, longest first; single
    // characters never count (附 in 香附, 夏 in 夏枯草).
    QStringList writings;
    // Local rows and one-character writings are left out, so a search hit always comes from a
    // built-in writing.
    for (const DrugNameRow& row : names.rows())
        if (!row.local && row.writing.size() >= 2)
            writings << row.writing;
    // Longest first, so a longer writing claims its positions before a shorter one inside it is
    // tried.
    std::sort(writings.begin(), writings.end(),
        [](const QString& a, const QString& b) { return a.size() > b.size(); });

    // The names the clinic writes: its catalogue, its templates' lines and
    // the items of templates kept as line text.
    QList<std::pair<QString, QString>> written;
    for (const Row& row : db.query(QStringLiteral("select distinct 药品名 from 药品表")).rows)
        written << std::pair{row.text(QStringLiteral("药品名")).trimmed(), QStringLiteral("药品表")};
    // Templates are 药方主表 rows without 单据号; ID is cast to text to compare with 药方主表ID.
    for (const Row& row : db.query(QStringLiteral("select distinct 药品名 from 药方从表 where 药方主表ID in"
                                                  " (select cast(ID as text) from 药方主表 where 单据号 is null)"))
                              .rows)
        written << std::pair{row.text(QStringLiteral("药品名")).trimmed(), QStringLiteral("药方库")};
    for (const Row& row : db.query(QStringLiteral("select 说明2 from 药方主表 where 单据号 is null"
                                                  " and 说明2 is not null and 说明2<>''"))
                              .rows)
        for (const LineTextItem& item : ParseLineText(row.text(QStringLiteral("说明2"))))
            written << std::pair{item.name.trimmed(), QStringLiteral("药方库")};

    QList<UnknownWriting> found;
    QSet<QString> seen;
    for (const auto& [writing, where] : written) {
        // Names shorter than two characters, names already seen and known writings are skipped;
        // the first source listed gives where.
        if (writing.size() < 2 || seen.contains(writing) || names.find(writing))
            continue;
        seen.insert(writing);
        // Each place of the name is taken by the longest writing found there:
        // 附子 inside 白附子 does not count.
        QList<bool> taken(writing.size(), false);
        QStringList mightMean;
        for (const QString& w : std::as_const(writings)) {
            // Every occurrence is visited, stepping one character, so overlapping occurrences are
            // tried too.
            for (qsizetype at = writing.indexOf(w); at >= 0; at = writing.indexOf(w, at + 1)) {
                // An occurrence touching a claimed character is ignored: in 制白附子, 白附子 claims three
                // characters first, so 附子 there does not count.
                if (std::any_of(taken.begin() + at, taken.begin() + at + w.size(), [](bool t) { return t; }))
                    continue;
                std::fill(taken.begin() + at, taken.begin() + at + w.size(), true);
                const QString name = names.nameOf(w);
                // Only drugs the checks know are suggested, each once, in the order their writings
                // were found.
                if (checked.contains(name) && !mightMean.contains(name))
                    mightMean << name;
            }
        }
        // A name is reported only when it may mean at least one checked drug.
        if (!mightMean.isEmpty())
            found << UnknownWriting{writing, mightMean, where};
    }
    return found;
}

} // namespace clinic
