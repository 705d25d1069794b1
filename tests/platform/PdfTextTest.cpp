// The PDF text fix-up: radicals and strokes read as the ideographs they look
// like, in every form a ToUnicode map writes its codes, and a PDF whose maps
// grow keeps a cross-reference table that points at its objects.
#include "platform/report/PdfText.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QByteArray kHead = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                         "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
const QByteArray kTail = "\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

// A PDF the way Qt's writer lays it out: objects, a cross-reference table,
// a trailer. Object 2 is a font whose map is object 3.
QByteArray pdfWith(const QByteArray& cmap)
{
    QList<QByteArray> objects = {
        "<< /Type /Catalog >>",
        "<< /Type /Font /Subtype /Type0 /ToUnicode 3 0 R >>",
        "<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream",
        "<< /Producer (after the map) >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size 5\n/Root 1 0 R\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

TEST(PdfText, RadicalsAndStrokesGiveTheirIdeographs)
{
    const std::pair<char32_t, char32_t> cases[] = {
        {0x2EE9, 0x9EC4}, // ⻩ 黄
        {0x2F5A, 0x7247}, // ⽚ 片
        {0x2ED4, 0x95E8}, // ⻔ 门
        {0x2F00, 0x4E00}, // ⼀ 一
        {0x9EC4, 0x9EC4},
        {U'g', U'g'},
        {0x3000, 0x3000},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(uint(unifiedIdeographOf(in)), uint(out)) << std::hex << uint(in);
}

TEST(PdfText, EveryFormOfAMapIsRewrittenOneCodeToALine)
{
    struct Case
    {
        const char* name;
        QByteArray body;
        QByteArray expected; // the mappings' lines; empty: unchanged
    };
    const Case cases[] = {
        {"array", "2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0003> [<2EE9> <82AA> <2F5A>]\nendbfrange",
            "<0000> <0000>\n<0001> <9EC4>\n<0002> <82AA>\n<0003> <7247>"},
        {"consecutive range", "1 beginbfrange\n<0005> <0007> <2F59>\nendbfrange",
            "<0005> <723F>\n<0006> <7247>\n<0007> <7259>"},
        {"bfchar and a ligature", "2 beginbfchar\n<0010> <2EE9>\n<0011> <00660069>\nendbfchar",
            "<0010> <9EC4>\n<0011> <00660069>"},
        {"two blocks", "1 beginbfchar\n<0010> <8BCA>\nendbfchar\n1 beginbfrange\n<0020> <0020> <2ED4>\nendbfrange",
            "<0010> <8BCA>\n<0020> <95E8>"},
        {"no radical", "1 beginbfrange\n<0001> <0002> [<9EC4> <82AA>]\nendbfrange", ""},
        {"not understood", "1 beginbfrange\n<0001> <0002> [<2EE9>\nendbfrange", ""},
    };
    for (const Case& c : cases) {
        const QByteArray cmap = kHead + c.body + kTail;
        const QByteArray out = unifyCMapRadicals(cmap);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(out, cmap) << c.name;
            continue;
        }
        const int count = int(c.expected.count('\n')) + 1;
        EXPECT_EQ(out, kHead + QByteArray::number(count) + " beginbfchar\n" + c.expected + "\nendbfchar" + kTail)
            << c.name;
    }
    // A character that was not painted reads as the painted one drawn alike.
    const auto painted = [](char32_t c) -> char32_t { return c == 0x3B35 ? 0x80F6 : 0; };
    EXPECT_EQ(unifyCMapRadicals(kHead + "1 beginbfchar\n<0001> <3B35>\nendbfchar" + kTail, painted),
        kHead + "1 beginbfchar\n<0001> <80F6>\nendbfchar" + kTail);
    // More than a hundred mappings take more blocks.
    const QByteArray many = unifyCMapRadicals(kHead + "1 beginbfrange\n<0001> <00FA> <2EE9>\nendbfrange" + kTail);
    EXPECT_EQ(many.count("beginbfchar"), 3);
    EXPECT_TRUE(many.contains("100 beginbfchar\n<0001> <9EC4>\n"));
}

TEST(PdfText, APdfWhoseMapGrowsKeepsItsCrossReferencesRight)
{
    const QByteArray cmap = kHead + "1 beginbfrange\n<0001> <0003> <2EE8>\nendbfrange" + kTail;
    const QByteArray pdf = unifyPdfRadicals(pdfWith(cmap));
    const QByteArray unified = unifyCMapRadicals(cmap);
    ASSERT_NE(unified, cmap);
    EXPECT_TRUE(
        pdf.contains("/Length " + QByteArray::number(unified.size()) + " >>\nstream\n" + unified + "\nendstream"));
    // Each entry of the table points at its object, and startxref at the table.
    const qsizetype xref = pdf.mid(pdf.lastIndexOf("startxref") + 10).trimmed().split('\n').first().toLongLong();
    ASSERT_TRUE(pdf.mid(xref).startsWith("xref\n0 5\n"));
    for (int object = 1; object <= 4; ++object) {
        const qsizetype entry = xref + 9 + 20 * object;
        const qsizetype offset = pdf.mid(entry, 10).toLongLong();
        EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(object) + " 0 obj")) << object;
    }
    // Nothing to put right, or a file not laid out as expected: unchanged.
    const QByteArray plain = pdfWith(kHead + "1 beginbfchar\n<0001> <9EC4>\nendbfchar" + kTail);
    EXPECT_EQ(unifyPdfRadicals(plain), plain);
    for (const QByteArray& other : {QByteArray(), QByteArray("%PDF-1.4\nstartxref\n999\n%%EOF"),
             QByteArray(pdfWith(cmap)).replace("xref\n0 5", "xref\n0 9")})
        EXPECT_EQ(unifyPdfRadicals(other), other);
}
