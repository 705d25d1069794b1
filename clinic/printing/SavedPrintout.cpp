#include "clinic/printing/SavedPrintout.h"

namespace {

bool isIdText(const QString& id)
{
    if (id.isEmpty() || id.size() > 18)
        return false;
    for (QChar c : id)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Money columns are read as the window's boxes hold them: two decimals.
Decimal4 boxAmount(const Row& row, const QString& column)
{
    return roundToCents(row.decimal(column));
}

} // namespace

bool readSavedPrintout(Database& db, const QString& prescriptionId, SavedPrintout* printout, QString* error)
{
    const RowSet heads = isIdText(prescriptionId)
        ? db.query(QStringLiteral("select * from 药方主表 where ID=? and 单据号 is not null"),
                   {prescriptionId.toLongLong()})
        : RowSet();
    if (heads.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有这张历史药方（药方主表 ID：%1）。").arg(prescriptionId);
        return false;
    }
    const Row& head = heads[0];
    PrescriptionHeader& header = printout->header;
    header = PrescriptionHeader();
    header.patientName = head.text(QStringLiteral("姓名"));
    header.sex = head.text(QStringLiteral("性别"));
    header.age = head.text(QStringLiteral("年龄"));
    header.date = head.text(QStringLiteral("日期"));
    header.doctor = head.text(QStringLiteral("医师"));
    header.advice = head.text(QStringLiteral("医嘱"));
    header.usage = head.text(QStringLiteral("用法用量"));
    header.documentNumber = head.text(QStringLiteral("单据号"));
    header.doses = int(head.integer(QStringLiteral("剂数")));
    header.deductionCount = int(head.integer(QStringLiteral("扣减库存次数")));
    header.registrationFee = boxAmount(head, QStringLiteral("挂号费"));
    header.otherFee = boxAmount(head, QStringLiteral("其它费"));
    header.amount = boxAmount(head, QStringLiteral("处方金额"));
    header.totalAmount = boxAmount(head, QStringLiteral("处方总金额"));
    header.recordId = head.text(QStringLiteral("病历ID"));

    printout->lines.clear();
    const RowSet lines = db.query(QStringLiteral("select * from 药方从表 where 药方主表ID=? order by ID"),
                                  {head.text(QStringLiteral("ID"))});
    for (const Row& line : lines.rows)
        printout->lines << lineFromRow(line);
    return true;
}

QString readClinicName(Database& db)
{
    return db.query(QStringLiteral("select 诊所名称 from 设置表 order by ID limit 1")).firstOrEmpty().text(QStringLiteral("诊所名称"));
}
