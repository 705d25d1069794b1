// The print cells of the prescription sheet on any text: gramCell never
// crashes, fills a short text to 30 − L units, cuts a long one to a prefix
// of at most 30 − L units that no further whole character would fit, and
// leaves a text of 30 units or more out; the memo lines of any lines compose.
#include "clinic/printing/PrintLayout.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList fields = fuzz::fieldsOf(data, size, 4);
    const QString text = fields[0];
    const int width = gbkWidth(text);
    const QString cell = gramCell(text);
    const QString shown = QStringLiteral("text \"%1\" (width %2) -> \"%3\"").arg(text).arg(width).arg(cell);
    FUZZ_CHECK(width >= 0 && width <= 2 * text.size(), shown);
    if (width >= 30) {
        FUZZ_CHECK(cell.isEmpty(), shown);
    } else if (2 * width <= 30) {
        FUZZ_CHECK(cell.startsWith(text) && gbkWidth(cell) == 30 - width, shown);
    } else {
        FUZZ_CHECK(text.startsWith(cell), shown);
        FUZZ_CHECK(gbkWidth(cell) <= 30 - width, shown);
        // The next character would not have fitted.
        const QList<uint> rest = text.mid(cell.size()).toUcs4();
        FUZZ_CHECK(!rest.isEmpty(), shown);
        const char32_t next = rest.first();
        FUZZ_CHECK(gbkWidth(cell) + gbkWidth(QString::fromUcs4(&next, 1)) > 30 - width, shown);
    }

    PrescriptionLine line;
    line.name = fields[0];
    line.grade = fields[1];
    line.unit = fields[2];
    line.quantity = Decimal4::parse(fields[3]).value_or(Decimal4::fromInteger(1));
    PrescriptionLine gram = line;
    gram.unit = QStringLiteral("克");
    const QStringList memo = drugMemoLines({line, gram, gram, gram, line});
    FUZZ_CHECK(!memo.isEmpty(), shown);
    return 0;
}
