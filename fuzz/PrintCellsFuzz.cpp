// The drug area of the prescription sheet on any text: layOutDrugs never
// crashes, leaves no name or dose out, keeps each run inside the area and
// each sheet inside the area's height; dropping grade words keeps every
// processing character; the PDF text fix-up takes any bytes.
#include "clinic/printing/PrintLayout.h"
#include "fuzz/FuzzTarget.h"
#include "platform/report/PdfText.h"

namespace {

// Widths as a Chinese face at 10 points roughly has them: 3.5 mm for a
// double-byte character, 1.8 mm for an ASCII one.
double fakeWidth(const QString& text, const ReportFont& font)
{
    double width = 0;
    for (char32_t c : text.toUcs4())
        width += c < 0x80 ? 1.8 : 3.5;
    return width * font.pointSize / 10;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList fields = fuzz::fieldsOf(data, size, 4);
    PrescriptionLine line;
    line.name = fields[0];
    line.grade = fields[1];
    line.unit = fields[2];
    line.quantity = Decimal4::parse(fields[3]).value_or(Decimal4::fromInteger(1));
    PrescriptionLine gram = line;
    gram.unit = QStringLiteral("克");
    const QList<PrescriptionLine> lines = {line, gram, gram, gram, line};
    const QString shown = QStringLiteral("name \"%1\" grade \"%2\" unit \"%3\"").arg(line.name, line.grade, line.unit);

    const QSizeF area(110.33, 97.63);
    const DrugSheets sheets = layOutDrugs(lines, area, fakeWidth);
    FUZZ_CHECK(!sheets.sheets.isEmpty(), shown);
    const ReportFont font{{}, sheets.pointSize};
    const qsizetype capacity = qsizetype((area.height() + 0.01) / (pointsToMm(sheets.pointSize) * 1.2));
    QString all;
    for (const auto& sheet : sheets.sheets) {
        FUZZ_CHECK(sheet.size() <= std::max<qsizetype>(capacity, 1) || sheets.sheets.size() == 1, shown);
        for (const auto& memoLine : sheet)
            for (const ReportRun& run : memoLine) {
                all += run.text;
                // Only a character wider than a line by itself may reach out.
                FUZZ_CHECK(run.text.toUcs4().size() <= 1 || run.left + fakeWidth(run.text, font) <= area.width() + 0.01,
                    shown);
            }
    }
    for (const PrescriptionLine& l : lines) {
        const PrintedDrug drug = printedDrug(l);
        FUZZ_CHECK(all.contains(drug.name) && all.contains(drug.dose), shown);
    }

    const QString shorter = gradeWithoutGradeWords(line.grade);
    for (QChar c : QStringLiteral("生制炙炒煅蜜酒醋盐姜"))
        FUZZ_CHECK(shorter.count(c) == line.grade.count(c), shown);

    unifyPdfRadicals(fuzz::bytesOf(data, size));
    unifyCMapRadicals(fuzz::bytesOf(data, size));
    return 0;
}
