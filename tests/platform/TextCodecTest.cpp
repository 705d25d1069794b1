/*
 * Files written as GBK, as UTF-8 with or without the byte-order mark, or as plain ASCII must read
 * back to the same text. GBK encoding must give exact bytes and decode back, and the error for a
 * missing file must name the file. decodeCleanGbkOrUtf8 must either return the whole text or
 * report the line, the byte in that line and the encoding where decoding stopped.
 */
#include "platform/text/TextCodec.h"

#include <QTemporaryDir>
#include <QFile>
#include <QList>
#include <gtest/gtest.h>

namespace {

const QString kSample = QStringLiteral("黄帝内经·素问 第一篇\n上古天真论 ABC 123");

// Writes the bytes to a file with a Chinese name in a fresh temporary directory, then reads them
// back through readTextFile. The directory and the file are removed when dir leaves scope at the
// end of the call.
QString writeAndRead(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("说明.txt"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QString text, error;
    EXPECT_TRUE(readTextFile(path, &text, &error)) << error.toStdString();
    return text;
}

TEST(TextCodec, ReadsGbkAndUtf8WithOrWithoutMark)
{
    EXPECT_EQ(writeAndRead(encodeGbk(kSample)), kSample);
    EXPECT_EQ(writeAndRead(kSample.toUtf8()), kSample);
    EXPECT_EQ(writeAndRead(QByteArray("\xEF\xBB\xBF") + kSample.toUtf8()), kSample);
    EXPECT_EQ(writeAndRead(QByteArray("plain ascii")), QStringLiteral("plain ascii"));
}

TEST(TextCodec, GbkRoundTripAndSize)
{
    const QByteArray gbk = encodeGbk(QStringLiteral("中药"));
    EXPECT_EQ(gbk, QByteArray("\xD6\xD0\xD2\xA9"));
    EXPECT_EQ(decodeGbk(gbk), QStringLiteral("中药"));
}

TEST(TextCodec, MissingFileNamesTheFile)
{
    QString text, error;
    EXPECT_FALSE(readTextFile(QStringLiteral("/nonexistent/使用说明.txt"), &text, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("使用说明.txt"))) << error.toStdString();
}

} // namespace

// A file that must be read exactly is clean UTF-8 or clean GBK, or it is
// refused naming the line and the byte where it stops decoding, in the
// encoding that read furthest (the one it was written in).
TEST(TextCodec, CleanDecodingRefusesABadByteNamingLineAndByte)
{
    const QString text = QStringLiteral("药品名,数量\n当归,10\n黄芪,20\n");
    QByteArray utf8WithBadByte = text.toUtf8();
    utf8WithBadByte.insert(utf8WithBadByte.indexOf("\xE9\xBB\x84"), '\xFF'); // before 黄 on line 3
    QByteArray gbkWithBadByte = encodeGbk(text);
    gbkWithBadByte.insert(gbkWithBadByte.lastIndexOf(',') + 1, '\xFF'); // line 3, after the comma
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString text;      // when it reads
        // A line of 0 marks a case that must decode; any other line is where the refusal must
        // point.
        int line = 0;      // when it is refused
        int byteInLine = 0;
        const char* encoding = "";
    };
    const QList<Case> cases{
        {"clean UTF-8", text.toUtf8(), text},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), text},
        {"clean GBK", encodeGbk(text), text},
        {"ASCII", QByteArray("a,b\n1,2\n"), QStringLiteral("a,b\n1,2\n")},
        {"UTF-8 with one bad byte", utf8WithBadByte, {}, 3, 1, "UTF-8"},
        {"GBK with one bad byte", gbkWithBadByte, {}, 3, 6, "GBK"},
        {"a marked file is UTF-8 only", QByteArray("\xEF\xBB\xBF") + encodeGbk(text), {}, 1, 8, "UTF-8"},
        {"an overlong form", QStringLiteral("名\n").toUtf8() + QByteArray("\xC0\xAF\n"), {}, 2, 1, "UTF-8"},
        {"a cut-off sequence at the end", text.toUtf8() + QByteArray("\xE5\xBD"), {}, 4, 1, "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextDecodeProblem problem;
        const std::optional<QString> read = decodeCleanGbkOrUtf8(c.bytes, &problem);
        if (c.line == 0) {
            ASSERT_TRUE(read.has_value()) << problem.message().toStdString();
            EXPECT_EQ(*read, c.text);
        } else {
            ASSERT_FALSE(read.has_value());
            EXPECT_EQ(problem.line, c.line);
            EXPECT_EQ(problem.byteInLine, c.byteInLine);
            EXPECT_EQ(problem.encoding, QString::fromLatin1(c.encoding));
            // The message must name the line in the form 第 N 行, not only carry it in the field.
            EXPECT_TRUE(problem.message().contains(QStringLiteral("第 %1 行").arg(c.line)))
                << problem.message().toStdString();
        }
    }
}
