#pragma once

#include "clinic/lines/LineTypes.h"
#include "platform/text/Decimal4.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>

class QDateTime;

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

// An amount held to two decimals, halves away from zero: what a money box
// keeps of it.
Decimal4 roundToCents(Decimal4 amount);

// The header's texts for a new prescription written at `now`:
// 日期 "yyyy-mm-dd hh:mm" and 单据号 "C" + "yyyymmddhhmmss".
QString prescriptionDateText(const QDateTime& now);
QString prescriptionNumberText(const QDateTime& now);

// The age list of the header: "01岁" … "99岁".
QStringList ageListEntries();
