#pragma once

#include "platform/text/Decimal4.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>

class DataSet;
class QDateTime;
class Row;

// The columns of a prescription line (药方从表), named once.
namespace LineColumn {
inline const QString Id = QStringLiteral("ID");
inline const QString MasterId = QStringLiteral("药方主表ID");
inline const QString Name = QStringLiteral("药品名");
inline const QString Grade = QStringLiteral("规格");
inline const QString Unit = QStringLiteral("单位");
inline const QString Quantity = QStringLiteral("数量");
inline const QString Remark = QStringLiteral("备注");
inline const QString Price = QStringLiteral("单价");
inline const QString Subtotal = QStringLiteral("小计");
} // namespace LineColumn

// Every column of 药方从表, in the table's order: the columns of a line set.
QStringList prescriptionLineColumns();

// The widths the line table accepts; a longer text is refused on save.
constexpr int kLineTextWidth = 50;    // 药品名, 规格, 单位
constexpr int kLineRemarkWidth = 255; // 备注

// The stock marks the writing window keeps at the end of a line's remark.
inline const QString kOutOfStockMark = QStringLiteral("【缺货】");
inline const QString kLowStockMark = QStringLiteral("【库存不足】");

// One line of a prescription: the shape of a 药方从表 row. Texts are as the
// line holds them (a save trims them where the caller asks for it); the
// decimals have four places, a missing one reads 0.
struct PrescriptionLine
{
    QString name;      // 药品名
    QString grade;     // 规格
    QString unit;      // 单位
    Decimal4 quantity; // 数量, for one dose
    QString remark;    // 备注, with the stock marks
    Decimal4 price;    // 单价; 0 means: take the catalogue price
    Decimal4 subtotal; // 小计 = 数量 × 单价, for one dose

    bool operator==(const PrescriptionLine&) const = default;
};

// The header of a prescription window: the values its boxes hold.
// Money amounts have two decimals (as their boxes hold them).
struct PrescriptionHeader
{
    QString patientName;      // 姓名
    QString sex;              // 性别: "男", "女" or ""
    QString age;              // 年龄: "01岁" … "99岁" or ""
    QString date;             // 日期, "yyyy-mm-dd hh:mm"
    QString doctor;           // 医师
    QString advice;           // 医嘱
    QString usage;            // 用法用量
    QString documentNumber;   // 单据号, "C" + "yyyymmddhhmmss"
    int doses = 1;            // 剂数
    int deductionCount = 0;   // 扣减库存次数
    Decimal4 registrationFee; // 挂号费
    Decimal4 otherFee;        // 其它费
    Decimal4 amount;          // 处方金额: the lines' 小计 for one dose
    Decimal4 totalAmount;     // 处方总金额
    QString recordId;         // 病历ID: the linked 病历表.ID as text, or ""
    QString recordNumber;     // 病历编号 of the linked record (shown, not saved)

    bool operator==(const PrescriptionHeader&) const = default;
};

// Conversions between line rows and line structs, in this one place.
PrescriptionLine lineFromRow(const Row& row);
PrescriptionLine lineAt(const DataSet& lines, int row);
QList<PrescriptionLine> linesOf(const DataSet& lines);
// The values of a line by column name (decimals as Decimal4).
QVariantHash lineValues(const PrescriptionLine& line);

// An amount held to two decimals, halves away from zero: what a money box
// keeps of it.
Decimal4 roundToCents(Decimal4 amount);

// The header's texts for a new prescription written at `now`:
// 日期 "yyyy-mm-dd hh:mm" and 单据号 "C" + "yyyymmddhhmmss".
QString prescriptionDateText(const QDateTime& now);
QString prescriptionNumberText(const QDateTime& now);

// The age list of the header: "01岁" … "99岁".
QStringList ageListEntries();
