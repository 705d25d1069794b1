/*
 * Turns the criteria typed into the query windows into SQL text for seven search kinds. Each
 * QueryKind pairs a name and its criterion rows (label, object name, kind, choices) with a builder
 * function. PrepareQuery runs CheckQueryCriteria first and calls the builder only when that gives
 * no message. Every builder starts from a statement ending in "1=1", so each criterion that counts
 * just appends " and …". Texts go in through likePattern or escapeSql, number rows as typed and
 * date rows normalized, while CriterionCounts decides which rows take part.
 */
#include "clinic/queries/QueryBuilders.h"

#include "clinic/db/LikePattern.h"
#include "platform/db/SqlText.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

namespace {

// Returns the criterion's text exactly as held in c, without trimming; number rows are spliced
// through it unchanged.
QString v(const QueryCriteria& c, const QString& label)
{
    return c.value(label);
}

// The date of a criterion as "yyyy-mm-dd".
QString d(const QueryCriteria& c, const QString& label)
{
    // Empty when the text is not a valid date; through PrepareQuery a counting date row has
    // already passed this same check, so the builders get a full date here.
    return NormalizedDate(c.value(label));
}

// '%v%' for the criterion's text.
QString containing(const QueryCriteria& c, const QString& label)
{
    const QString any = QStringLiteral("%");
    // The criterion's text sits between two '%' wildcards, so it matches anywhere in the column.
    return likePattern(any, v(c, label), any);
}

// " and <column> like '%v%'" when the criterion counts.
void appendLike(QString& sql, const QueryCriteria& c, const QString& label, const QString& column)
{
    if (CriterionCounts(c, label))
        sql += QStringLiteral(" and %1 like %2").arg(column, containing(c, label));
}

// Row factories for the kind tables; each leaves the choice list empty, which only sex() and the
// ledger's 类型 row fill.
CriterionRow text(const char* label, const char* objectName)
{
    return {QString::fromUtf8(label), QString::fromUtf8(objectName), CriterionKind::Text, {}};
}
CriterionRow number(const char* label, const char* objectName)
{
    return {QString::fromUtf8(label), QString::fromUtf8(objectName), CriterionKind::Number, {}};
}
CriterionRow date(const char* label, const char* objectName)
{
    return {QString::fromUtf8(label), QString::fromUtf8(objectName), CriterionKind::Date, {}};
}
CriterionRow sex(const char* objectName)
{
    return {QStringLiteral("性别"), QString::fromUtf8(objectName), CriterionKind::Choice,
        {QStringLiteral("男"), QStringLiteral("女")}};
}

} // namespace

bool CriterionCounts(const QueryCriteria& c, const QString& label)
{
    // Only a date row reads as the blank mask when nothing is typed in it; a
    // text row that holds the same characters holds a text.
    static const QSet<QString> dateLabels = [] {
        // Filled once, on the first call, from every kind's date rows; since the set is keyed by
        // label alone, a label counts as a date in every kind that uses it.
        QSet<QString> labels;
        for (const QueryKind* kind : AllQueryKinds())
            for (const CriterionRow& row : kind->rows)
                if (row.kind == CriterionKind::Date)
                    labels.insert(row.label);
        return labels;
    }();
    const QString value = c.value(label);
    // An empty value never counts; kBlankDate does not count in a date row; any other non-empty
    // value does.
    return !value.isEmpty() && (value != kBlankDate || !dateLabels.contains(label));
}

QString NormalizedDate(const QString& text)
{
    // Year, month and day are separated by '-', '/' or '.', each separator chosen independently,
    // with blanks allowed around every part; month and day may have one or two digits and come
    // back padded to two.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{4})\\s*[-/.]\\s*(\\d{1,2})\\s*[-/.]\\s*(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A text of the right shape but no real day, such as day 31 in a 30-day month, matches the
    // pattern yet gives an invalid QDate and so an empty result.
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString CheckQueryCriteria(const QueryKind& kind, const QueryCriteria& c)
{
    // A number is spliced as typed, so the blanks around it may only be those
    // the engine reads as blanks: a vertical tab is none, and would break the
    // statement.
    static const QRegularExpression numberForm(
        QStringLiteral("^[ \\t\\n\\f\\r]*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)[ \\t\\n\\f\\r]*$"));
    // The number form accepts 12, -3.5, 7. and .5 but rejects 1e3 or 1,000. Rows are checked in
    // the kind's order and the first failure's message is returned; text and choice rows are not
    // checked, and a row that does not count is skipped.
    for (const CriterionRow& row : kind.rows) {
        if (!CriterionCounts(c, row.label))
            continue;
        const QString value = c.value(row.label);
        if (row.kind == CriterionKind::Number && !numberForm.match(value).hasMatch())
            return QStringLiteral("“%1”必须是数字，请改正后再查询。").arg(row.label);
        if (row.kind == CriterionKind::Date && NormalizedDate(value).isEmpty())
            return QStringLiteral("“%1”不是完整有效的日期（年-月-日），请改正后再查询。").arg(row.label);
    }
    return {};
}

PreparedQuery PrepareQuery(const QueryKind& kind, const QueryCriteria& c)
{
    // A failed check yields no SQL text; otherwise the message is empty.
    const QString message = CheckQueryCriteria(kind, c);
    if (!message.isEmpty())
        return {QString(), message};
    return {kind.build(c), QString()};
}

QString BuildDrugQuery(const QueryCriteria& c)
{
    // Drugs with their category's name; 类别ID is compared with the category ID converted by Cstr,
    // and every criterion below narrows the same where clause.
    QString sql = QStringLiteral(
        "select a.*,b.类别名称,b.一级科目名 from 药品表 as a,类别表 as b where a.类别ID=Cstr(b.ID) and 1=1 ");
    auto like = [&](const char* label, const char* column) {
        appendLike(sql, c, QString::fromUtf8(label), QString::fromUtf8(column));
    };
    // For number rows the value follows the operator as typed, e.g. 库存量大于 holding 5 appends " and
    // a.库存量>=5", so both bounds include the value itself.
    auto bare = [&](const char* label, const char* prefix) {
        const QString l = QString::fromUtf8(label);
        if (CriterionCounts(c, l))
            sql += QString::fromUtf8(prefix) + v(c, l);
    };
    like("药品名", "a.药品名");
    like("单位", "a.单位");
    like("规格", "a.规格");
    like("品种", "a.品种");
    bare("买入单价大于", " and a.买入单价 >=");
    bare("买入单价小于", " and a.买入单价 <=");
    bare("卖出单价大于", " and a.卖出单价 >= ");
    bare("卖出单价小于", " and a.卖出单价 <= ");
    like("说明", "a.说明");
    bare("库存量大于", " and a.库存量>=");
    bare("库存量小于", " and a.库存量<=");
    // The input code matches by prefix only, with nothing before the value and '%' after, so a
    // typed code finds entries starting with it.
    if (CriterionCounts(c, QStringLiteral("输入码")))
        sql += QStringLiteral(" and a.输入码 like %1")
                   .arg(likePattern(QString(), v(c, QStringLiteral("输入码")), QStringLiteral("%")));
    like("类别名称", "b.类别名称");
    like("一级科目名", "b.一级科目名");
    // By category, then as entered: the order the file's engine gave when the
    // statement named none.
    return sql + QStringLiteral(" order by b.ID, a.ID");
}

QString BuildLibraryQuery(const QueryCriteria& c)
{
    // Templates are the 药方主表 rows without a 单据号, the same table that history prescriptions live
    // in.
    QString sql = QStringLiteral(
        "select a.*,b.类别名称,b.一级科目名 from 药方主表  as a,类别表 as b where a.类别ID=Cstr(b.ID) and 1=1 and a.单据号 is null ");
    appendLike(sql, c, QStringLiteral("药方名"), QStringLiteral("a.药方名"));
    appendLike(sql, c, QStringLiteral("说明"), QStringLiteral("a.说明"));
    appendLike(sql, c, QStringLiteral("一级科目名"), QStringLiteral("b.一级科目名 "));
    // Each drug criterion adds its own clause, so a template must hold every drug named; the name
    // compares with 药方从表 exactly, while 说明2 is searched for it as a part.
    for (const char* label : {"含药品名1", "含药品名2", "含药品名3"}) {
        const QString l = QString::fromUtf8(label);
        if (!CriterionCounts(c, l))
            continue;
        // The line text counts only for a template not yet converted: once
        // its lines are written they alone say which drugs it holds.
        sql += QStringLiteral(" and ((exists (select 1 from 药方从表  where 药方主表ID=Cstr(a.ID) and 药品名='%1'))"
                              " or (a.说明2 like %2"
                              " and not exists (select 1 from 药方项转换表 where 药方主表ID=Cstr(a.ID))))")
                   .arg(escapeSql(v(c, l)), containing(c, l));
    }
    // A template counts when any one of its lines has a 备注 containing the text.
    if (CriterionCounts(c, QStringLiteral("药品备注")))
        sql += QStringLiteral(" and ((exists (select 1 from 药方从表  where 药方主表ID=Cstr(a.ID) and 备注 like %1)))")
                   .arg(containing(c, QStringLiteral("药品备注")));
    // As entered: the order the file's engine gave when the statement named none.
    return sql + QStringLiteral(" order by a.ID");
}

QString BuildHistoryQuery(const QueryCriteria& c)
{
    // History prescriptions are the 药方主表 rows with a 单据号; each row also carries the 病历编号 of its
    // 病历表 row, or null when none matches.
    QString sql = QStringLiteral(
        "select 药方主表.*,(select 病历编号 from 病历表 where 病历表.ID=药方主表.病历ID) as 病历编号 from 药方主表 where 1=1 and 单据号 is not null ");
    appendLike(sql, c, QStringLiteral("病人姓名"), QStringLiteral("姓名"));
    // For these labels the criterion's label is also the column's name.
    for (const char* label : {"性别", "年龄", "医师", "医嘱", "用法用量", "单据号"})
        appendLike(sql, c, QString::fromUtf8(label), QString::fromUtf8(label));
    if (CriterionCounts(c, QStringLiteral("开方日期起")))
        sql += QStringLiteral(" and 日期 >= '%1'").arg(d(c, QStringLiteral("开方日期起")));
    // The end date gets the day's last second appended, so entries stored with a time during that
    // day still fall within the range; the start date compares from the day's beginning.
    if (CriterionCounts(c, QStringLiteral("开方日期止")))
        sql += QStringLiteral(" and 日期 <= '%1 23:59:59'").arg(d(c, QStringLiteral("开方日期止")));
    // Exact equality with the number as typed, which CheckQueryCriteria has limited to a plain
    // decimal.
    if (CriterionCounts(c, QStringLiteral("剂数")))
        sql += QStringLiteral(" and 剂数 =") + v(c, QStringLiteral("剂数"));
    if (CriterionCounts(c, QStringLiteral("扣减库存次数")))
        sql += QStringLiteral(" and 扣减库存次数 =") + v(c, QStringLiteral("扣减库存次数"));
    const QString drugPrefix
        = QStringLiteral(" and ((exists (select 1 from 药方从表  where 药方主表ID=Cstr(药方主表.ID) and 药品名='");
    // Unlike the template search, a drug named here must appear exactly on a line, with no part
    // match in any text; each counting drug adds its own exists clause, so all must be present.
    const std::pair<const char*, const char*> drugs[]
        = {{"含药品名1", "')) )"}, {"含药品名2", "')))"}, {"含药品名3", "')) )"}};
    for (const auto& [label, suffix] : drugs) {
        const QString l = QString::fromUtf8(label);
        if (CriterionCounts(c, l))
            sql += drugPrefix + escapeSql(v(c, l)) + QString::fromUtf8(suffix);
    }
    if (CriterionCounts(c, QStringLiteral("药品备注")))
        sql += QStringLiteral(
            " and ((exists (select 1 from 药方从表  where 药方主表ID=Cstr(药方主表.ID) and 备注 like %1)) )")
                   .arg(containing(c, QStringLiteral("药品备注")));
    // The record number is a column of the subquery's result, so the search
    // by it wraps the subquery (which a server wants named).
    if (CriterionCounts(c, QStringLiteral("病历编号")))
        sql = QStringLiteral("select * from (%1) as 药方 where  病历编号  like %2")
                  .arg(sql, containing(c, QStringLiteral("病历编号")));
    // As entered: the order the file's engine gave when the statement named
    // none. "+ID" is the same order, but a value the file's engine cannot read
    // off the table's own order, so it still picks the date index for a date
    // criterion instead of scanning every row in ID order.
    return sql + QStringLiteral(" order by +ID");
}

QString BuildUsageQuery(const QueryCriteria& c)
{
    // Sums each drug's use over history prescriptions: a line's 数量 and 小计 are multiplied by its
    // prescription's 剂数, so a 10 g line in a 7-剂 prescription adds 70 to 总数量.
    const QString s
        = QStringLiteral("select b.药品名,b.规格,b.单位,sum(b.数量*a.剂数) as 总数量,sum(b.小计*a.剂数) as 总金额 ");
    QString f = QStringLiteral(
        " from 药方主表 as a,药方从表 as b where b.药方主表ID=Cstr(a.ID) and a.单据号 is not null and 1=1 ");
    if (CriterionCounts(c, QStringLiteral("开方日期起")))
        f += QStringLiteral(" and a.日期 >= '%1'").arg(d(c, QStringLiteral("开方日期起")));
    if (CriterionCounts(c, QStringLiteral("开方日期止")))
        f += QStringLiteral(" and a.日期 <= '%1 23:59:59'").arg(d(c, QStringLiteral("开方日期止")));
    if (CriterionCounts(c, QStringLiteral("药品备注")))
        f += QStringLiteral(" and  b.备注 like %1").arg(containing(c, QStringLiteral("药品备注")));
    QString o;
    // Each of the three drug groups whose fields count becomes " or (1=1 and …)" with exact
    // comparisons; a group with no counting field adds nothing.
    for (int k = 1; k <= 3; ++k) {
        const QString name = QStringLiteral("药品名%1").arg(k);
        QString g;
        const std::pair<QString, const char*> fields[] = {
            {name, "b.药品名"}, {name + QStringLiteral("规格"), "b.规格"}, {name + QStringLiteral("单位"), "b.单位"}};
        for (const auto& [label, column] : fields)
            if (CriterionCounts(c, label))
                g += QStringLiteral(" and %1='%2'").arg(QString::fromUtf8(column), escapeSql(v(c, label)));
        if (!g.isEmpty())
            o += QStringLiteral("  or (1=1 ") + g + QLatin1Char(')');
    }
    QString sql = s + f;
    // The groups are wrapped in "(1=2 …)", so a line matching any one group qualifies, and no
    // group means no drug restriction; e.g. 药品名1 黄芪 and 药品名2单位 g keep lines of 黄芪 plus every line
    // in g.
    if (!o.isEmpty())
        sql += QStringLiteral(" and (1=2 ") + o + QLatin1Char(')');
    // In the order of the groups, as the file's engine gave them unasked.
    return sql + QStringLiteral(" group by b.药品名,b.规格,b.单位 order by b.药品名,b.规格,b.单位");
}

QString BuildRecordQuery(const QueryCriteria& c)
{
    // Records are searched in 病历表 alone; the 首诊日期 range works like the history search's date
    // range.
    QString sql = QStringLiteral("select * from 病历表 where 1=1 ");
    appendLike(sql, c, QStringLiteral("病人姓名"), QStringLiteral("姓名"));
    for (const char* label : {"性别", "年龄", "药物过敏史", "联系方式", "主诉", "病史"})
        appendLike(sql, c, QString::fromUtf8(label), QString::fromUtf8(label));
    if (CriterionCounts(c, QStringLiteral("首诊日期起")))
        sql += QStringLiteral(" and 首诊日期 >= '%1'").arg(d(c, QStringLiteral("首诊日期起")));
    if (CriterionCounts(c, QStringLiteral("首诊日期止")))
        sql += QStringLiteral(" and 首诊日期 <= '%1 23:59:59'").arg(d(c, QStringLiteral("首诊日期止")));
    for (const char* label : {"体检", "诊断", "处理意见", "复诊记录", "病历编号", "身份证号"})
        appendLike(sql, c, QString::fromUtf8(label), QString::fromUtf8(label));
    // As entered, as the history search ("+ID" keeps the date index usable).
    return sql + QStringLiteral(" order by +ID");
}

// Each kind is built once on first use and then lives on; its row order is the order
// CheckQueryCriteria reports in, and its builder is the function pointer at the end.
const QueryKind& DrugQueryKind()
{
    static const QueryKind kind{QStringLiteral("drugs"),
        {text("药品名", "goodsNameEdit"), text("单位", "bsSkinEdit1"), text("规格", "bsSkinEdit2"),
            text("品种", "bsSkinEdit3"), number("买入单价大于", "bsSkinEdit4"), number("买入单价小于", "bsSkinEdit12"),
            number("卖出单价大于", "bsSkinEdit5"), number("卖出单价小于", "bsSkinEdit13"), text("说明", "bsSkinEdit6"),
            number("库存量大于", "bsSkinEdit7"), number("库存量小于", "bsSkinEdit11"), text("输入码", "bsSkinEdit8"),
            text("类别名称", "bsSkinEdit9"), text("一级科目名", "bsSkinEdit10")},
        &BuildDrugQuery};
    return kind;
}

const QueryKind& LibraryQueryKind()
{
    static const QueryKind kind{QStringLiteral("templates"),
        {text("药方名", "paperNameEdit"), text("说明", "bsSkinEdit1"), text("一级科目名", "bsSkinEdit2"),
            text("含药品名1", "bsSkinEdit3"), text("含药品名2", "bsSkinEdit4"), text("含药品名3", "bsSkinEdit5"),
            text("药品备注", "bsSkinEdit6")},
        &BuildLibraryQuery};
    return kind;
}

const QueryKind& HistoryQueryKind()
{
    static const QueryKind kind{QStringLiteral("history"),
        {text("病人姓名", "GuestNameEdit"), date("开方日期起", "CreateDateEdit"),
            date("开方日期止", "CreateEndDateEdit"), sex("bsSkinComboBox1"), text("年龄", "ageEDIT"),
            text("医师", "DoctorEdit"), text("医嘱", "doctorSay"), text("用法用量", "useEdit"),
            text("单据号", "NumEdit"), number("剂数", "bsSkinEdit1"), number("扣减库存次数", "bsSkinEdit2"),
            text("含药品名1", "bsSkinEdit3"), text("含药品名2", "bsSkinEdit4"), text("含药品名3", "bsSkinEdit5"),
            text("病历编号", "bsSkinEdit6"), text("药品备注", "bsSkinEdit7")},
        &BuildHistoryQuery};
    return kind;
}

const QueryKind& UsageQueryKind()
{
    static const QueryKind kind{QStringLiteral("usage"),
        {date("开方日期起", "DateFrom"), date("开方日期止", "DateTo"), text("药品名1", "bsSkinEdit2"),
            text("药品名1规格", "bsSkinEdit3"), text("药品名1单位", "bsSkinEdit4"), text("药品名2", "bsSkinEdit5"),
            text("药品名2规格", "bsSkinEdit6"), text("药品名2单位", "bsSkinEdit7"), text("药品名3", "bsSkinEdit8"),
            text("药品名3规格", "bsSkinEdit9"), text("药品名3单位", "bsSkinEdit10"), text("药品备注", "bsSkinEdit1")},
        &BuildUsageQuery};
    return kind;
}

const QueryKind& RecordQueryKind()
{
    static const QueryKind kind{QStringLiteral("records"),
        {text("病人姓名", "GuestNameEdit"), date("首诊日期起", "CreateDateEdit"),
            date("首诊日期止", "CreateEndDateEdit"), sex("bsSkinComboBox1"), text("年龄", "ageEDIT"),
            text("药物过敏史", "DoctorEdit"), text("联系方式", "doctorSay"), text("主诉", "useEdit"),
            text("病史", "NumEdit"), text("体检", "bsSkinEdit1"), text("诊断", "bsSkinEdit2"),
            text("处理意见", "bsSkinEdit3"), text("复诊记录", "bsSkinEdit4"), text("病历编号", "bsSkinEdit5"),
            text("身份证号", "bsSkinEdit6")},
        &BuildRecordQuery};
    return kind;
}

QString BuildStockLedgerQuery(const QueryCriteria& c)
{
    // Joined to the drug by its ID. Without a drug criterion a deleted
    // drug's rows still show, without its name; with one, the drugs named
    // are found first and their rows through the ledger's index.
    const bool byDrug = CriterionCounts(c, QStringLiteral("药品名")) || CriterionCounts(c, QStringLiteral("规格"));
    QString sql = QStringLiteral(
        "select a.时间,a.类型,b.药品名,b.规格,b.单位,a.变动量,a.变动后库存,a.单据号,a.操作员,a.药品ID,a.ID"
        " from 库存流水 as a %1 药品表 as b on b.ID=a.药品ID where 1=1 ")
                      .arg(byDrug ? QStringLiteral("join") : QStringLiteral("left join"));
    // The drug named: a name (or 规格) some drug has exactly matches only
    // that, so 黄芪 does not bring 炙黄芪 along; a part of a name that no drug
    // has whole still finds the drugs containing it.
    for (const QString& field : {QStringLiteral("药品名"), QStringLiteral("规格")})
        if (CriterionCounts(c, field)) {
            const QString value = escapeSql(v(c, field));
            // E.g. with a drug named 黄芪, the criterion 黄芪 matches only b.药品名='黄芪'; 芪, which no
            // drug has as its whole name, falls to like '%芪%'.
            sql += QStringLiteral(" and (b.%1='%2' or (not exists (select 1 from 药品表 where %1='%2')"
                                  " and b.%1 like %3))")
                       .arg(field, value, containing(c, field));
        }
    appendLike(sql, c, QStringLiteral("单据号"), QStringLiteral("a.单据号"));
    // The type compares exactly, as its choice row offers only fixed values.
    if (CriterionCounts(c, QStringLiteral("类型")))
        sql += QStringLiteral(" and a.类型='%1'").arg(escapeSql(v(c, QStringLiteral("类型"))));
    if (CriterionCounts(c, QStringLiteral("变动日期起")))
        sql += QStringLiteral(" and a.时间 >= '%1'").arg(d(c, QStringLiteral("变动日期起")));
    if (CriterionCounts(c, QStringLiteral("变动日期止")))
        sql += QStringLiteral(" and a.时间 <= '%1 23:59:59'").arg(d(c, QStringLiteral("变动日期止")));
    // Oldest change first; ID orders changes that share the same time.
    return sql + QStringLiteral(" order by a.时间,a.ID");
}

QString BuildReceiptQuery(const QueryCriteria& c)
{
    // One row per receipt line. A voiding receipt (作废单ID set) shows as 作废单 with the lines of the
    // receipt it voids, through coalesce(h.作废单ID,h.ID). A receipt that some other receipt points
    // to shows as 已作废.
    QString sql = QStringLiteral(
        "select h.日期,h.供应商,h.送货单号,case when h.作废单ID is not null then '作废单'"
        " when exists (select 1 from 进货单 as r where r.作废单ID=h.ID) then '已作废' else '' end as 状态,"
        "d.药品名,d.规格,d.单位,d.数量,d.进价,d.批号,d.有效期,h.操作员,h.ID as 进货单ID,h.作废单ID"
        " from 进货单 as h left join 进货明细 as d on d.进货单ID=coalesce(h.作废单ID,h.ID) where 1=1 ");
    appendLike(sql, c, QStringLiteral("供应商"), QStringLiteral("h.供应商"));
    appendLike(sql, c, QStringLiteral("送货单号"), QStringLiteral("h.送货单号"));
    // Criteria on detail columns drop receipts without lines, whose detail columns come out null
    // from the left join.
    appendLike(sql, c, QStringLiteral("药品名"), QStringLiteral("d.药品名"));
    appendLike(sql, c, QStringLiteral("批号"), QStringLiteral("d.批号"));
    if (CriterionCounts(c, QStringLiteral("进货日期起")))
        sql += QStringLiteral(" and h.日期 >= '%1'").arg(d(c, QStringLiteral("进货日期起")));
    if (CriterionCounts(c, QStringLiteral("进货日期止")))
        sql += QStringLiteral(" and h.日期 <= '%1'").arg(d(c, QStringLiteral("进货日期止")));
    return sql + QStringLiteral(" order by h.日期,h.ID,d.ID");
}

const QueryKind& StockLedgerQueryKind()
{
    // The type row offers six fixed values, which BuildStockLedgerQuery compares exactly.
    static const QueryKind kind{QStringLiteral("ledger"),
        {text("药品名", "goodsNameEdit"), text("规格", "bsSkinEdit1"),
            {QStringLiteral("类型"), QStringLiteral("bsSkinComboBox1"), CriterionKind::Choice,
                {QStringLiteral("期初"), QStringLiteral("入库"), QStringLiteral("扣减"), QStringLiteral("盘点"),
                    QStringLiteral("调整"), QStringLiteral("作废")}},
            date("变动日期起", "CreateDateEdit"), date("变动日期止", "CreateEndDateEdit"),
            text("单据号", "bsSkinEdit2")},
        &BuildStockLedgerQuery};
    return kind;
}

const QueryKind& ReceiptQueryKind()
{
    static const QueryKind kind{QStringLiteral("receipts"),
        {text("供应商", "bsSkinEdit1"), date("进货日期起", "CreateDateEdit"), date("进货日期止", "CreateEndDateEdit"),
            text("药品名", "goodsNameEdit"), text("批号", "bsSkinEdit2"), text("送货单号", "bsSkinEdit3")},
        &BuildReceiptQuery};
    return kind;
}

QList<const QueryKind*> AllQueryKinds()
{
    // CriterionCounts draws its date labels from this list, so a kind left out here would have its
    // blank date mask counted as a typed value.
    return {&DrugQueryKind(), &LibraryQueryKind(), &HistoryQueryKind(), &UsageQueryKind(), &RecordQueryKind(),
        &StockLedgerQueryKind(), &ReceiptQueryKind()};
}

const QueryKind* QueryKindNamed(const QString& name)
{
    // Linear search by name; null for a name that no kind has.
    for (const QueryKind* kind : AllQueryKinds())
        if (kind->name == name)
            return kind;
    return nullptr;
}
