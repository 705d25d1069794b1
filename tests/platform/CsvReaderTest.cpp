#include "platform/text/CsvReader.h"

#include <gtest/gtest.h>

// Well-formed CSV reads into records with their line numbers; read strictly,
// a malformed text gives no records and says on which line it goes wrong.
TEST(CsvReader, StrictReadingNamesTheLineOfTheFirstMalformedPlace)
{
    struct Case
    {
        const char* what;
        QString text;
        int records = 0; // when it reads
        int line = 0;    // when it is refused
    };
    const QList<Case> cases{
        {"plain", QStringLiteral("a,b\n1,2\n"), 2},
        {"quoted comma, doubled quote, CRLF", QStringLiteral("a,b\r\n\"1,5\",\"say \"\"hi\"\"\"\r\n"), 2},
        {"quoted line break", QStringLiteral("a,b\n\"x\ny\",2\n3,4\n"), 3},
        {"empty quoted field", QStringLiteral("a,b\n\"\",2\n"), 2},
        {"quote never closed", QStringLiteral("a,b\n1,2\n3,\"A1,2027-06-30\n5,6\n"), 0, 3},
        {"text after a closing quote", QStringLiteral("a,b\n1,2\n\"x\"y,3\n"), 0, 3},
        {"quote inside a field", QStringLiteral("a,b\n1,2\n3,4\nab\"c,5\n"), 0, 4},
        {"a quote closed on a later line, then text", QStringLiteral("a,b\n1,\"B1\n2,\"C2,x\n"), 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CsvProblem problem;
        const QList<CsvRecord> records = readCsvRecords(c.text, &problem);
        if (c.line == 0) {
            EXPECT_TRUE(problem.what.isEmpty()) << problem.what.toStdString();
            EXPECT_EQ(records.size(), c.records);
        } else {
            EXPECT_TRUE(records.isEmpty());
            EXPECT_EQ(problem.line, c.line) << problem.what.toStdString();
            EXPECT_FALSE(problem.what.isEmpty());
        }
    }
    // Read leniently, the same malformed text still gives what it can.
    EXPECT_EQ(readCsvRecords(QStringLiteral("a,b\nab\"c,5\n")).size(), 2);
    const QList<CsvRecord> quoted = readCsvRecords(QStringLiteral("a,b\r\n\"1,5\",\"say \"\"hi\"\"\"\r\n"));
    ASSERT_EQ(quoted.size(), 2);
    EXPECT_EQ(quoted[1].fields, QStringList({QStringLiteral("1,5"), QStringLiteral("say \"hi\"")}));
    EXPECT_EQ(quoted[1].line, 2);
}
