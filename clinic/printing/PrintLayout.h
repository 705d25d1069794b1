#pragma once

#include "clinic/prescription/PrescriptionTypes.h"
#include "platform/report/ReportPage.h"

#include <QList>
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
//   QRLabel7   处方总金额

// The printed width of a text in the units of the Chinese code page: 2 for
// each Chinese (or other double-byte) character, 1 for each ASCII character.
int gbkWidth(const QString& text);

// A line is a gram line when its unit is exactly "g", "G" or "克".
bool isGramUnit(const QString& unit);

// A gram line's text (drug name, 规格, quantity and unit written
// together) as a cell of the drug memo, 30 − L units wide where L is the
// text's width: a short text is followed by 30 − 2L spaces, a longer one is
// cut after 30 − L units (a Chinese character that would be cut in half is
// left out), one of 30 units or more gives an empty cell.
QString gramCell(const QString& text);

// The text a line prints: 药品名 + 规格 + 数量 (shortest decimal) + 单位.
QString printedLineText(const PrescriptionLine& line);

// The memo lines of the drugs: first the gram lines, three cells to a row,
// each cell led by an ideographic space; then every other line on a row of
// its own, led by an ideographic space.
QStringList drugMemoLines(const QList<PrescriptionLine>& lines);

// An amount as the sheet prints it: two decimals without sign or grouping
// (12.50, 1234.00), and nothing for 0.
QString printedMoneyText(Decimal4 amount);

// The name proposed for a PDF of the sheet: "处方-单据号-姓名.pdf". Characters
// that a file name cannot hold (/ \ : * ? " < > | and control characters)
// become "_".
QString printoutPdfFileName(const PrescriptionHeader& header);

// The whole sheet of a prescription: the form and every text.
ReportPage ComposePrintout(
    const PrescriptionHeader& header, const QList<PrescriptionLine>& lines, const QString& clinicName);

// The caption of the preview and the title of a PDF of the sheet.
inline const QString kPrintPreviewCaption = QStringLiteral("药方打印预览");
