#pragma once

#include "clinic/prescription/PrescriptionTypes.h"
#include "platform/report/ReportPage.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The printed prescription sheet: one A5 page imitating a pre-printed paper
// form. A red form (rules and captions) is drawn first; the prescription's
// texts are written into its gaps as labels and a memo of drug lines.
//
// Element names of the page (ReportLabel/ReportMemo::name):
//   QRLabel10  clinic name + 处方笺      QRLabel9   单据号
//   QRLabel1   日期's year              QRLabel2   姓名
//   QRLabel15  日期's month             QRLabel16  日期's day
//   QRLabel3   性别                      QRLabel4   年龄
//   QRLabel11  剂数                      QRMemo1    the drug lines
//   QRLabel5   用法用量                  QRLabel6   医嘱
//   QRLabel8   医师                      QRLabel14  处方金额
//   QRLabel12  挂号费                    QRLabel13  其它费
//   QRLabel7   处方总金额                QRLabel17  第几张，共几张 (more sheets)

// A line is a gram line when its unit is exactly "g", "G" or "克".
bool isGramUnit(const QString& unit);

// A drug line as the sheet writes it: 药品名, 规格 and the dose (数量 in its
// shortest decimal writing followed by 单位), joined without separators and
// always kept together: a cell that wraps keeps its dose in its own column.
struct PrintedDrug
{
    QString name;
    QString grade;
    QString dose;

    QString text() const { return name + grade + dose; }
};
PrintedDrug printedDrug(const PrescriptionLine& line);

// The 规格 without its grade words (精选, 饮片, 统货, 一级 …), the only
// shortening a cell too wide for its column gets before it wraps.
// Processing words (生, 制, 炙, 炒 …) stay, and so does anything in brackets.
QString gradeWithoutGradeWords(const QString& grade);

// The drug area laid out by measured widths: the gram lines in three
// columns, each cell led by an ideographic space's width, a row as high as
// its tallest cell; then every other line on rows of its own. A cell wider
// than its column first loses its grade words, then wraps within its column
// (between name, 规格 and dose where it can; the dose is never split while
// it fits a line). When the lines do not fit the area, the font steps down
// (kDrugPointSizes); when they do not fit at the smallest either, they go on
// over more sheets, a row never split. Nothing is ever left out.
inline constexpr double kDrugPointSizes[] = {10, 9, 8};
struct DrugSheets
{
    double pointSize = 10;
    QList<QList<QList<ReportRun>>> sheets; // each sheet's memo lines
};
DrugSheets layOutDrugs(const QList<PrescriptionLine>& lines, QSizeF area, const ReportTextWidth& width);

// An amount as the sheet prints it: two decimals without sign or grouping
// (12.50, 1234.00), and nothing for 0.
QString printedMoneyText(Decimal4 amount);

// The name proposed for a PDF of the sheet: "处方-单据号-姓名.pdf". Characters
// that a file name cannot hold (/ \ : * ? " < > | and control characters)
// become "_".
QString printoutPdfFileName(const PrescriptionHeader& header);

// The sheets of a prescription, each with the form and every text: one,
// or more when its drugs do not fit one even in the smallest font (each
// then says which of how many it is). Texts are measured with width.
QList<ReportPage> ComposePrintout(const PrescriptionHeader& header, const QList<PrescriptionLine>& lines,
    const QString& clinicName, const ReportTextWidth& width);

// The caption of the preview and the title of a PDF of the sheet.
inline const QString kPrintPreviewCaption = QStringLiteral("药方打印预览");
