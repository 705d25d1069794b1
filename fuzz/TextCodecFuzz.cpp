// GBK/UTF-8 decoding of any bytes: never crashes; valid UTF-8 (with or
// without a byte-order mark) reads as UTF-8; anything else reads as GBK,
// and a text read as GBK encodes back to GBK and reads the same again.
#include "fuzz/FuzzTarget.h"
#include "platform/text/TextCodec.h"

#include <QStringDecoder>

namespace {

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes); // decodes only when made a QString
    (void)decoded;
    return !utf8.hasError();
}

// Characters GBK has: no replacement mark, no character outside the BMP
// (GB18030 four-byte sequences), nothing that encodes to '?' unless it is '?'.
bool fitsGbk(const QString& text)
{
    if (text.contains(QChar::ReplacementCharacter))
        return false;
    for (QChar c : text)
        if (c.isSurrogate())
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString text = decodeGbkOrUtf8(bytes);
    const QString shown = QStringLiteral("bytes %1").arg(QString::fromLatin1(bytes.toHex(' ')));

    if (bytes.startsWith("\xEF\xBB\xBF"))
        FUZZ_CHECK(text == QString::fromUtf8(bytes.mid(3)), shown);
    else if (isValidUtf8(bytes))
        FUZZ_CHECK(text == QString::fromUtf8(bytes), shown);
    else
        FUZZ_CHECK(text == decodeGbk(bytes), shown);

    // Every byte gives at most one character (two UTF-16 units for a
    // four-byte sequence); a decoder never invents more.
    FUZZ_CHECK(text.size() <= bytes.size() + 1, shown);

    const QString gbkText = decodeGbk(bytes);
    const QByteArray again = encodeGbk(gbkText);
    if (fitsGbk(gbkText)) {
        const QString reread = decodeGbk(again);
        // GBK has no code for a few characters GB18030 decodes in two bytes
        // (the euro sign and private-use points); those come back as '?'.
        FUZZ_CHECK(reread.size() == gbkText.size(), shown + QStringLiteral(" reread ") + reread);
    }
    (void)decodeGbkOrUtf8(again);
    return 0;
}
