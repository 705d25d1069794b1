/*
 * Converts file bytes to QString and back, as GBK or UTF-8. decodeGbkOrUtf8 is the lenient path: a
 * UTF-8 mark or error-free UTF-8 wins, and anything else goes to decodeGbk, which prefers the
 * GB18030 codec. decodeCleanGbkOrUtf8 is the strict path: two hand-written validators each find
 * the first bad byte, and problemAt turns the offset that got further into a line and column for
 * TextDecodeProblem::message. readTextFile reads a whole file and hands its bytes to the lenient
 * path.
 */
#include "platform/text/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

QString decodeGbk(const QByteArray& bytes)
{
    // GB18030 is a superset of GBK, so every GBK file decodes with it.
    QStringDecoder decoder("GB18030");
    // GBK is asked for by name only when this Qt build has no GB18030 codec.
    if (!decoder.isValid())
        decoder = QStringDecoder("GBK");
    return decoder.decode(bytes);
}

QByteArray encodeGbk(const QString& text)
{
    // GBK is tried first when encoding; GB18030 is used only when no GBK codec is available.
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        encoder = QStringEncoder("GB18030");
    return encoder.encode(text);
}

QString decodeGbkOrUtf8(const QByteArray& bytes)
{
    // The mark decides alone: its three bytes are skipped and the rest is read as UTF-8, malformed
    // bytes becoming replacement characters.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    // Stateless means a sequence cut off at the end of the buffer counts as an error instead of
    // being held back for a later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError())
        return asUtf8;
    // One invalid byte sends the whole buffer to GBK, e.g. the GBK pair D6 D0, where D0 is not a
    // UTF-8 continuation byte.
    return decodeGbk(bytes);
}

namespace {

// The offset of the first byte of `bytes` from `start` that is not part of a
// well-formed UTF-8 sequence (no overlong forms, no surrogates, nothing above
// U+10FFFF), or -1 when there is none.
qsizetype firstBadUtf8(const QByteArray& bytes, qsizetype start)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // cont also checks the bounds, so a sequence cut off by the end of the buffer is reported at
    // its lead byte.
    auto cont = [&](qsizetype i) { return i < n && (b[i] & 0xC0) == 0x80; };
    for (qsizetype i = start; i < n;) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (!cont(i + 1))
                return i;
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            // After E0 the second byte must be A0 or more (else overlong); after ED it must be 9F
            // or less (else a UTF-16 surrogate).
            if (!cont(i + 1) || !cont(i + 2) || (c == 0xE0 && b[i + 1] < 0xA0) || (c == 0xED && b[i + 1] > 0x9F))
                return i;
            i += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // After F0 the second byte must be 90 or more (else overlong); after F4 it must be 8F
            // or less (else above U+10FFFF).
            if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3) || (c == 0xF0 && b[i + 1] < 0x90)
                || (c == 0xF4 && b[i + 1] > 0x8F))
                return i;
            i += 4;
        } else {
            // Stray continuation bytes (80-BF), C0, C1 and F5-FF end up here.
            return i;
        }
    }
    return -1;
}

// The same for GBK as GB18030 reads it: ASCII, two bytes (lead 81-FE, trail
// 40-7E or 80-FE) or four (81-FE, 30-39, 81-FE, 30-39).
qsizetype firstBadGbk(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // in() fails past the end as well, so a lead byte without its trail is reported at the lead.
    auto in = [&](qsizetype i, unsigned char lo, unsigned char hi) { return i < n && b[i] >= lo && b[i] <= hi; };
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            ++i;
        } else if (c >= 0x81 && c <= 0xFE) {
            // The two-byte form is tested first; a second byte in 30-39 is then tried as a
            // four-byte form such as 81 30 81 30.
            if (in(i + 1, 0x40, 0x7E) || in(i + 1, 0x80, 0xFE))
                i += 2;
            else if (in(i + 1, 0x30, 0x39) && in(i + 2, 0x81, 0xFE) && in(i + 3, 0x30, 0x39))
                i += 4;
            else
                return i;
        } else {
            // Only 80 and FF reach this branch; neither can start a character.
            return i;
        }
    }
    return -1;
}

TextDecodeProblem problemAt(const QByteArray& bytes, qsizetype offset, const QString& encoding)
{
    const qsizetype lineStart = offset == 0 ? 0 : bytes.lastIndexOf('\n', offset - 1) + 1;
    return {int(bytes.left(offset).count('\n')) + 1, int(offset - lineStart) + 1,
        static_cast<unsigned char>(bytes[offset]), encoding};
}

} // namespace

QString TextDecodeProblem::message() const
{
    // The byte is shown as two upper-case hex digits, e.g. 0x0A as "0A".
    return QStringLiteral("第 %1 行第 %2 个字节（0x%3）不是有效的 %4 编码，文件既不是完好的 UTF-8 也不是完好的 GBK 文本。")
        .arg(line)
        .arg(byteInLine)
        .arg(QString::number(byte, 16).toUpper().rightJustified(2, u'0'), encoding);
}

std::optional<QString> decodeCleanGbkOrUtf8(const QByteArray& bytes, TextDecodeProblem* problem)
{
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    // With a mark, validation starts after its three bytes, and those bytes are also left out of
    // the text.
    const qsizetype badUtf8 = firstBadUtf8(bytes, marked ? 3 : 0);
    if (badUtf8 < 0)
        return QString::fromUtf8(bytes.constData() + (marked ? 3 : 0), bytes.size() - (marked ? 3 : 0));
    // A marked file is not tried as GBK: badGbk 0 can never beat the UTF-8 offset, so UTF-8 is
    // reported.
    const qsizetype badGbk = marked ? 0 : firstBadGbk(bytes);
    if (badGbk < 0)
        return decodeGbk(bytes);
    // The encoding that read further is named; on a tie UTF-8 is. For example, bad UTF-8 at 10 and
    // bad GBK at 40 reports GBK at 40.
    if (problem)
        *problem = badGbk > badUtf8 ? problemAt(bytes, badGbk, QStringLiteral("GBK"))
                                    : problemAt(bytes, badUtf8, QStringLiteral("UTF-8"));
    // On success *problem is not written.
    return std::nullopt;
}

bool readTextFile(const QString& path, QString* text, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开文件 %1：%2").arg(QFileInfo(path).absoluteFilePath(), file.errorString());
        return false;
    }
    *text = decodeGbkOrUtf8(file.readAll());
    return true;
}
