/*
 * Rewrites the ToUnicode character maps of an uncompressed PDF so that each code maps to text with
 * its characters replaced as unify decides, then patches the PDF's byte offsets to match.
 * unifyPdfRadicals reads the cross-reference table, finds each ToUnicode stream and hands its
 * bytes to unifyCMapRadicals. That function parses the bfchar and bfrange blocks through tokensOf
 * and mappingsOf, changes the texts with unify and writes every mapping back as bfchar blocks.
 * Byte replacements are gathered as Edits and spliced in one pass by applyEdits. Anything not
 * understood returns the input unchanged.
 */
#include "platform/report/PdfText.h"

#include <QList>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <algorithm>
#include <optional>

namespace {

// One code of a CMap and the text it stands for (UTF-16 code units).
struct Mapping
{
    uint code;
    // Kept so that the code is written back at its own width: a code written <0041> stays four
    // digits and does not become <41>.
    int digits; // hex digits the code is written with
    std::u16string text;
};

// Each four hex digits make one unit, and a shorter trailing group is dropped, so "4E2D0" gives
// only 0x4E2D. A group that is not hex becomes unit 0.
std::u16string unitsOfHex(const QByteArray& hex)
{
    std::u16string units;
    for (int i = 0; i + 4 <= hex.size(); i += 4)
        units += char16_t(hex.mid(i, 4).toUInt(nullptr, 16));
    return units;
}

QByteArray hexOfUnits(const std::u16string& units)
{
    QByteArray hex;
    for (char16_t unit : units)
        hex += QByteArray::number(uint(unit), 16).rightJustified(4, '0').toUpper();
    return hex;
}

// The tokens of a bfchar or bfrange block's body: hex strings (without the
// angle brackets), "[" and "]".
std::optional<QList<QByteArray>> tokensOf(const QByteArray& body)
{
    QList<QByteArray> tokens;
    for (qsizetype i = 0; i < body.size();) {
        const char c = body[i];
        if (c == '<') {
            const qsizetype end = body.indexOf('>', i);
            // A "<" without a closing ">" leaves the whole block unread.
            if (end < 0)
                return std::nullopt;
            tokens << body.mid(i + 1, end - i - 1).trimmed();
            i = end + 1;
        } else if (c == '[' || c == ']') {
            tokens << QByteArray(1, c);
            ++i;
        } else if (QChar::isSpace(uchar(c))) {
            ++i;
        } else {
            // Any other byte, such as a name or a number, means the block is not understood.
            return std::nullopt;
        }
    }
    return tokens;
}

bool isHex(const QByteArray& token)
{
    // Everything tokensOf returns besides the brackets is a hex string, so this only tells the two
    // apart.
    return token != "[" && token != "]";
}

// The mappings of one block, in order; nothing when it is not understood.
std::optional<QList<Mapping>> mappingsOf(bool range, const QByteArray& body)
{
    const auto tokens = tokensOf(body);
    if (!tokens)
        return std::nullopt;
    QList<Mapping> mappings;
    for (qsizetype i = 0; i < tokens->size();) {
        const QByteArray& first = (*tokens)[i];
        if (!range) {
            // bfchar tokens come in pairs of code and text; an odd count or a bracket leaves the
            // block unread.
            if (i + 1 >= tokens->size() || !isHex(first) || !isHex((*tokens)[i + 1]))
                return std::nullopt;
            mappings << Mapping{first.toUInt(nullptr, 16), int(first.size()), unitsOfHex((*tokens)[i + 1])};
            i += 2;
            continue;
        }
        if (i + 2 >= tokens->size() || !isHex(first) || !isHex((*tokens)[i + 1]))
            return std::nullopt;
        const uint low = first.toUInt(nullptr, 16);
        const uint high = (*tokens)[i + 1].toUInt(nullptr, 16);
        // A range with high below low is rejected, and one range expands to at most 65536
        // mappings.
        if (high < low || high - low > 0xFFFF)
            return std::nullopt;
        // Array form: one text per code from low to high, then "]"; e.g. <01> <03> [<0041> <0042>
        // <0043>] gives three mappings.
        if ((*tokens)[i + 2] == "[") {
            i += 3;
            for (uint code = low; code <= high; ++code, ++i) {
                if (i >= tokens->size() || !isHex((*tokens)[i]))
                    return std::nullopt;
                mappings << Mapping{code, int(first.size()), unitsOfHex((*tokens)[i])};
            }
            if (i >= tokens->size() || (*tokens)[i] != "]")
                return std::nullopt;
            ++i;
        } else {
            // Consecutive codes stand for consecutive texts: the last unit counts up.
            std::u16string text = unitsOfHex((*tokens)[i + 2]);
            // E.g. <0010> <0012> <4E00> gives 0010→4E00, 0011→4E01 and 0012→4E02. An empty text
            // has no last unit to count up.
            if (text.empty())
                return std::nullopt;
            for (uint code = low; code <= high; ++code) {
                mappings << Mapping{code, int(first.size()), text};
                ++text.back();
            }
            i += 3;
        }
    }
    return mappings;
}

// The text with each radical and stroke replaced, and each character that
// painted knows better; true when one was.
bool unify(std::u16string& text, const PaintedCharacter& painted)
{
    const QString in = QString::fromStdU16String(text);
    QString out;
    bool changed = false;
    // toUcs4 joins surrogate pairs, so characters beyond the basic plane are looked at whole.
    for (char32_t c : in.toUcs4()) {
        char32_t unified = unifiedIdeographOf(c);
        // painted is only asked when unifiedIdeographOf leaves c as it is; an answer of 0 keeps c.
        if (unified == c && painted) {
            if (const char32_t other = painted(c))
                unified = other;
        }
        changed = changed || unified != c;
        out += QString::fromUcs4(&unified, 1);
    }
    // The text is only rebuilt when a character changed, so other mappings keep their exact units.
    if (changed)
        text = out.toStdU16String();
    return changed;
}

// One replacement in a byte string: [start, end) becomes bytes.
struct Edit
{
    qsizetype start;
    qsizetype end;
    QByteArray bytes;
};

QByteArray applyEdits(const QByteArray& in, QList<Edit> edits)
{
    // Edits may come in any order; each resumes copying at the previous edit's end, so they must
    // not overlap.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.start < b.start; });
    QByteArray out;
    qsizetype at = 0;
    for (const Edit& edit : edits) {
        out += in.mid(at, edit.start - at);
        out += edit.bytes;
        at = edit.end;
    }
    out += in.mid(at);
    return out;
}

} // namespace

QByteArray unifyCMapRadicals(const QByteArray& cmap, const PaintedCharacter& painted)
{
    // The backreference makes a block end only at the same kind of end word, and the lazy match
    // stops at the first one. The leading count is captured but never checked.
    static const QRegularExpression block(QStringLiteral(R"((\d+)\s+beginbf(char|range)\b(.*?)endbf\2\b)"),
        QRegularExpression::DotMatchesEverythingOption);
    // The map is read as Latin-1 so that positions are byte positions.
    const QString text = QString::fromLatin1(cmap);
    QList<Mapping> mappings;
    qsizetype first = -1;
    qsizetype last = -1;
    for (auto it = block.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const auto found = mappingsOf(match.captured(2) == QLatin1String("range"), match.captured(3).toLatin1());
        // One block not understood returns the whole map unchanged, so a map is never half
        // rewritten.
        if (!found)
            return cmap;
        mappings << *found;
        if (first < 0)
            first = match.capturedStart();
        last = match.capturedEnd();
    }
    bool changed = false;
    for (Mapping& mapping : mappings)
        changed = unify(mapping.text, painted) || changed;
    // A map with no change, including one with no blocks, comes back as its exact bytes, which the
    // PDF caller compares to skip it.
    if (!changed)
        return cmap;
    // PDF readers take at most 100 mappings to a block.
    QByteArray blocks;
    // Every mapping, ranges expanded, is written as bfchar blocks of up to 100: 256 mappings give
    // blocks of 100, 100 and 56.
    for (qsizetype i = 0; i < mappings.size(); i += 100) {
        const qsizetype count = std::min<qsizetype>(100, mappings.size() - i);
        blocks += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype j = i; j < i + count; ++j) {
            const Mapping& m = mappings[j];
            blocks += '<' + QByteArray::number(m.code, 16).rightJustified(m.digits, '0').toUpper() + "> <"
                + hexOfUnits(m.text) + ">\n";
        }
        blocks += "endbfchar\n";
    }
    // The last newline is dropped so that the text after the last original block keeps its own
    // spacing. The span replaced runs from the first block's start to the last block's end.
    blocks.chop(1);
    return cmap.left(first) + blocks + cmap.mid(last);
}

QByteArray unifyPdfRadicals(const QByteArray& pdf, const PaintedCharacter& painted)
{
    // The cross-reference table: where each object starts.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return pdf;
    static const QRegularExpression number(QStringLiteral(R"(^startxref\s+(\d+))"));
    // Forty bytes hold the keyword, the whitespace and the offset's digits. Only the table this
    // last startxref names is read.
    const QRegularExpressionMatch xrefMatch = number.match(QString::fromLatin1(pdf.mid(startxref, 40)));
    if (!xrefMatch.hasMatch())
        return pdf;
    const qsizetype xref = xrefMatch.captured(1).toLongLong();
    if (xref <= 0 || xref >= startxref || !pdf.mid(xref).startsWith("xref"))
        return pdf;
    struct Entry
    {
        qsizetype position; // of the entry in the table
        qsizetype offset;   // of its object
    };
    QHash<int, Entry> entries;
    qsizetype at = xref + 4;
    static const QRegularExpression section(QStringLiteral(R"(^\s*(\d+) (\d+)[ \t]*\r?\n)"));
    // Each entry is exactly 20 bytes: a 10-digit offset, a 5-digit generation, n or f and a
    // two-byte line end, which is why the position advances by 20.
    static const QRegularExpression entry(QStringLiteral(R"(^(\d{10}) (\d{5}) ([nf])(?: \r| \n|\r\n))"));
    for (;;) {
        const QRegularExpressionMatch head = section.match(QString::fromLatin1(pdf.mid(at, 40)));
        if (!head.hasMatch())
            break;
        const int start = head.captured(1).toInt();
        const int count = head.captured(2).toInt();
        at += head.capturedLength();
        for (int i = 0; i < count; ++i, at += 20) {
            const QRegularExpressionMatch e = entry.match(QString::fromLatin1(pdf.mid(at, 20)));
            if (!e.hasMatch())
                return pdf;
            // Only in-use entries are kept; position marks the entry's 10 offset digits, which are
            // rewritten later.
            if (e.captured(3) == QLatin1String("n"))
                entries.insert(start + i, Entry{at, qsizetype(e.captured(1).toLongLong())});
        }
    }
    // A table not followed by "trailer", such as a cross-reference stream, leaves the PDF
    // unchanged.
    if (entries.isEmpty() || !pdf.mid(at).trimmed().startsWith("trailer"))
        return pdf;

    // The ToUnicode maps, rewritten where they name a radical.
    static const QRegularExpression toUnicode(QStringLiteral(R"(/ToUnicode\s+(\d+)\s+0\s+R)"));
    static const QRegularExpression length(QStringLiteral(R"(/Length\s+(\d+)(?!\s+\d+\s+R))"));
    QSet<int> done;
    QList<Edit> edits;
    for (auto it = toUnicode.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const int object = it.next().captured(1).toInt();
        // Several fonts may name one map; done makes it be rewritten once.
        if (done.contains(object) || !entries.contains(object))
            continue;
        done.insert(object);
        const qsizetype start = entries[object].offset;
        if (start >= xref || !pdf.mid(start).startsWith(QByteArray::number(object) + " 0 obj"))
            return pdf;
        const qsizetype streamWord = pdf.indexOf("stream", start);
        if (streamWord < 0 || streamWord >= xref)
            return pdf;
        const QByteArray dictionary = pdf.mid(start, streamWord - start);
        const QRegularExpressionMatch lengthMatch = length.match(QString::fromLatin1(dictionary));
        // A /Filter means encoded data, which is not parsed here.
        if (!lengthMatch.hasMatch() || dictionary.contains("/Filter"))
            return pdf;
        qsizetype data = streamWord + 6;
        // The stream keyword must be followed by CRLF or LF; the data starts after it.
        if (pdf.mid(data, 2) == "\r\n")
            data += 2;
        else if (pdf.mid(data, 1) == "\n")
            data += 1;
        else
            return pdf;
        const qsizetype size = lengthMatch.captured(1).toLongLong();
        if (data + size > xref)
            return pdf;
        const QByteArray cmap = pdf.mid(data, size);
        const QByteArray unified = unifyCMapRadicals(cmap, painted);
        if (unified == cmap)
            continue;
        // Two edits per map: its /Length digits, whose positions in the dictionary are byte
        // positions because it was read as Latin-1, and its data.
        edits << Edit{start + lengthMatch.capturedStart(1), start + lengthMatch.capturedEnd(1),
            QByteArray::number(unified.size())};
        edits << Edit{data, data + size, unified};
    }
    if (edits.isEmpty())
        return pdf;

    // Everything after a changed map moves by what the maps before it grew.
    auto moved = [&edits](qsizetype offset) {
        qsizetype shift = 0;
        for (const Edit& edit : edits)
            if (edit.end <= offset)
                shift += edit.bytes.size() - (edit.end - edit.start);
        return offset + shift;
    };
    QList<Edit> all = edits;
    for (const Entry& e : std::as_const(entries))
        all << Edit{e.position, e.position + 10, QByteArray::number(moved(e.offset)).rightJustified(10, '0')};
    const qsizetype xrefNumber = startxref + xrefMatch.capturedStart(1);
    // The startxref number lies after every edit, so a change in its own length moves no recorded
    // offset.
    all << Edit{xrefNumber, xrefNumber + xrefMatch.capturedLength(1), QByteArray::number(moved(xref))};
    return applyEdits(pdf, all);
}
