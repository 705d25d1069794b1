// The printed prescription sheet as a PDF: an A5 page whose texts stand at
// their millimetre positions (read back with pdftotext -bbox), with a Chinese
// font embedded; the memo's wrapping and clipping; mazurel-admin print-pdf;
// and the print preview with its "保存为PDF".
#include "GuiTestSupport.h"
#include "clinic/admin/PrintPdfCommand.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/prescription/PrintPreview.h"
#include "clinic/printing/PrintLayout.h"
#include "clinic/printing/TfrmPrintPaper.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreview.h"
#include "platform/widgets/Messages.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QToolBar>
#include <QtTest>

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;

struct PdfWord
{
    QString text; // compatibility forms folded (a font's radicals read as ideographs)
    QRectF box;   // millimetres from the page's top-left corner
};

struct PdfPage
{
    QSizeF size; // millimetres
    QList<PdfWord> words;

    QList<PdfWord> startingWith(const QString& text) const
    {
        QList<PdfWord> found;
        for (const PdfWord& word : words)
            if (word.text.startsWith(text))
                found << word;
        return found;
    }
    QList<PdfWord> containing(const QString& text) const
    {
        QList<PdfWord> found;
        for (const PdfWord& word : words)
            if (word.text.contains(text))
                found << word;
        return found;
    }
};

// The first page's size and words, by pdftotext -bbox.
PdfPage readPdf(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    PdfPage page;
    const QRegularExpressionMatch size
        = QRegularExpression(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)")re")).match(html);
    page.size = QSizeF(size.captured(1).toDouble() * kMmPerPoint, size.captured(2).toDouble() * kMmPerPoint);
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QPointF topLeft(m.captured(1).toDouble() * kMmPerPoint, m.captured(2).toDouble() * kMmPerPoint);
        const QPointF bottomRight(m.captured(3).toDouble() * kMmPerPoint, m.captured(4).toDouble() * kMmPerPoint);
        page.words << PdfWord{m.captured(5).normalized(QString::NormalizationForm_KC), QRectF(topLeft, bottomRight)};
    }
    return page;
}

PrescriptionLine line(const QString& name, const QString& quantity, const QString& unit, const QString& grade = {})
{
    PrescriptionLine l;
    l.name = name;
    l.grade = grade;
    l.quantity = *Decimal4::parse(quantity);
    l.unit = unit;
    return l;
}

PrescriptionHeader sampleHeader()
{
    PrescriptionHeader header;
    header.patientName = QStringLiteral("王小明");
    header.sex = QStringLiteral("男");
    header.age = QStringLiteral("45岁");
    header.date = QStringLiteral("2026-11-08 10:30");
    header.doctor = QStringLiteral("李医生");
    header.advice = QStringLiteral("忌生冷");
    header.usage = QStringLiteral("水煎服");
    header.documentNumber = QStringLiteral("C20261212103000");
    header.doses = 7;
    header.registrationFee = *Decimal4::parse(QStringLiteral("5"));
    header.otherFee = *Decimal4::parse(QStringLiteral("1.5"));
    header.amount = *Decimal4::parse(QStringLiteral("48.6"));
    header.totalAmount = *Decimal4::parse(QStringLiteral("346.7"));
    return header;
}

// The band's corner on the sheet: the 10 mm margins.
constexpr double kMargin = 10;

} // namespace

class TestPrintoutPdf : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Messages::reset();
        Messages::setTestMode(true);
        clearModalHandlers();
    }

    void cleanup() { QCOMPARE(pendingModalHandlers(), 0); }

    void textsStandAtTheirPositionsOnAnA5Page()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("sheet.pdf");
        const ReportPage page = ComposePrintout(
            sampleHeader(), {line("黄芪", "30", "g"), line("当归", "10", "克")}, QStringLiteral("仁心堂"));
        QString error;
        QVERIFY2(writeReportPdf(page, path, "C20261212103000", &error), qPrintable(error));
        const PdfPage pdf = readPdf(path);
        QVERIFY(qAbs(pdf.size.width() - 148) < 0.5);
        QVERIFY(qAbs(pdf.size.height() - 210) < 0.5);

        // Each label's first word starts at its corner (the top of its line).
        for (const ReportItem& item : page.items) {
            const auto* label = std::get_if<ReportLabel>(&item);
            if (!label || label->name.isEmpty() || label->text.isEmpty())
                continue;
            const QString first = label->text.section(' ', 0, 0).normalized(QString::NormalizationForm_KC);
            const QList<PdfWord> words = pdf.startingWith(first);
            QVERIFY2(words.size() == 1, qPrintable(label->name + ": " + first));
            const QPointF expected = label->topLeft + QPointF(kMargin, kMargin);
            QVERIFY2(qAbs(words[0].box.left() - expected.x()) < 1 && qAbs(words[0].box.top() - expected.y()) < 1,
                qPrintable(QStringLiteral("%1 at %2,%3 instead of %4,%5")
                               .arg(label->name)
                               .arg(words[0].box.left())
                               .arg(words[0].box.top())
                               .arg(expected.x())
                               .arg(expected.y())));
        }
        // The red form's captions: each starts at its left and its line lies
        // within the height the form gives it.
        struct Caption
        {
            const char* text;
            double left;
            double top;
            double bottom;
        };
        const Caption captions[] = {
            {"诊号:", 3.2, 13.2,
                16.9}, // 门 may be read back as the radical ⻔ {"名:", 2.9, 19.8, 27.5}, {"别:", 39.2, 19.8, 27.5},
            {"龄:", 60.6, 19.8, 27.5},
            {"址:", 78.8, 19.8, 27.5},
            {"日", 105.8, 13.2, 16.9},
        };
        for (const Caption& c : captions) {
            const QList<PdfWord> words = pdf.containing(QString::fromUtf8(c.text));
            QVERIFY2(!words.isEmpty(), c.text);
            const QRectF box = words.last().box;
            QVERIFY2(qAbs(box.left() - (kMargin + c.left)) < 1, c.text);
            QVERIFY2(box.center().y() > kMargin + c.top && box.center().y() < kMargin + c.bottom, c.text);
        }
        // The date: year, month and day each stand before their caption on
        // its line, none touching a caption, and the time is not printed.
        auto only = [&](const QString& text) { // the one such word on the line of 门诊号
            QList<PdfWord> found;
            for (const PdfWord& word : pdf.words)
                if (word.text == text && word.box.center().y() > kMargin + 10 && word.box.center().y() < kMargin + 19)
                    found << word;
            return found.size() == 1 ? found.first().box : QRectF();
        };
        const QRectF yearCaption = only("年"), monthCaption = only("月"), dayCaption = only("日");
        QVERIFY(!yearCaption.isNull() && !monthCaption.isNull() && !dayCaption.isNull());
        const QRectF year = only("2026"), month = only("11"), day = only("8");
        QVERIFY(!year.isNull() && !month.isNull() && !day.isNull());
        QVERIFY(year.right() < yearCaption.left());
        QVERIFY(month.left() > yearCaption.right() && month.right() < monthCaption.left());
        QVERIFY(day.left() > monthCaption.right() && day.right() < dayCaption.left());
        for (const QRectF& number : {year, month, day})
            QVERIFY(number.center().y() > kMargin + 13.2 && number.center().y() < kMargin + 16.9);
        QVERIFY(pdf.containing("10:30").isEmpty());

        // The drug memo starts after an ideographic space from its corner.
        const QList<PdfWord> first = pdf.containing("芪30g"); // 黄 may read back as ⻩
        QCOMPARE(first.size(), 1);
        QVERIFY(qAbs(first[0].box.left() - (kMargin + 6.35 + pointsToMm(10))) < 1);
        QVERIFY(qAbs(first[0].box.top() - (kMargin + 42.33)) < 1);

        // A Chinese font is embedded.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains("/FontFile"));
        QVERIFY2(bytes.contains("CJK"), "no Chinese font embedded");
    }

    void memoWrapsAtItsWidthAndPrintsOnlyWholeLinesThatFit()
    {
        QList<PrescriptionLine> lines;
        lines << line(QStringLiteral("很长的药品名称").repeated(5), "1", "瓶");
        for (int i = 1; i <= 40; ++i)
            lines << line(QStringLiteral("药%1号").arg(i), "1", "盒");
        QTemporaryDir dir;
        const QString path = dir.filePath("long.pdf");
        QVERIFY(writeReportPdf(ComposePrintout(sampleHeader(), lines, {}), path, {}, nullptr));
        const PdfPage pdf = readPdf(path);
        const double memoRight = kMargin + 6.35 + 110.33;
        const double memoBottom = kMargin + 42.33 + 97.63;
        QList<PdfWord> memoWords;
        for (const PdfWord& word : pdf.words)
            if (word.box.top() > kMargin + 42 && word.box.top() < memoBottom)
                memoWords << word;
        QVERIFY(!memoWords.isEmpty());
        for (const PdfWord& word : memoWords) {
            QVERIFY2(word.box.right() < memoRight + 0.5, qPrintable(word.text));
            // A line's box starts at its top and is 1.2 ems high.
            QVERIFY2(word.box.top() + 1.2 * pointsToMm(10) < memoBottom + 0.1, qPrintable(word.text));
        }
        // The long line takes two rows; of the 40 others only those that fit.
        QVERIFY(!pdf.startingWith("药1号").isEmpty());
        QVERIFY(pdf.startingWith("药30号").isEmpty());
        const int rows = int(memoWords.size());
        QVERIFY2(rows >= 20 && rows <= 24, qPrintable(QString::number(rows)));
    }

    void adminWritesTheSheetOfASavedPrescription()
    {
        TempClinicFolder folder;
        folder.open().execScript(
            "update 设置表 set 诊所名称='仁心堂';"
            "insert into 药方主表 (ID, 单据号, 姓名, 日期, 医师, 剂数, 挂号费, 其它费, 处方金额, 处方总金额)"
            " values (3, 'C20261212103000', '王小明', '2026-12-12 10:30', '李医生', 2, 0, 0, 10, 20);"
            "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量) values ('3', '黄芪', '', 'g', 30);");
        const QString path = folder.path() + "/out.pdf";
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        QCOMPARE(runPrintPdf({"print-pdf", folder.databasePath(), "3", path}, out, err), 0);
        const PdfPage pdf = readPdf(path);
        QVERIFY(qAbs(pdf.size.width() - 148) < 0.5);
        QCOMPARE(pdf.startingWith("C20261212103000").size(), 1);
        QCOMPARE(pdf.startingWith("仁心堂处方笺").size(), 1);
        QCOMPARE(pdf.startingWith("挂号费(元):").first().text, QString("挂号费(元):"));

        QCOMPARE(runPrintPdf({"print-pdf", folder.databasePath(), "4", path}, out, err), 1);
        err.flush();
        QVERIFY2(errText.contains("4"), qPrintable(errText));
        QCOMPARE(runPrintPdf({"print-pdf", folder.path() + "/none.db", "3", path}, out, err), 1);
        QCOMPARE(runPrintPdf({"print-pdf", folder.databasePath()}, out, err), 2);
    }

    void previewShowsTheComposedSheetAndSavesAPdf()
    {
        programValues().ClinicName = QStringLiteral("仁心堂");
        TfrmPrintPaper layout;
        QTemporaryDir dir;
        layout.setDocumentsFolder(dir.path());
        const QString path = dir.filePath("preview.pdf");
        QString caption;
        QKeySequence printKey;
        whenModalShown([&](QWidget* modal) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
            QVERIFY(preview);
            caption = preview->windowTitle();
            QVERIFY(preview->printer()->pageLayout().pageSize().id() == QPageSize::A5);
            if (auto* print = preview->findChild<QAction*>(kPrintActionName))
                printKey = print->shortcut();
            auto* savePdf = preview->findChild<QAction*>(kSavePdfActionName);
            QVERIFY(savePdf);
            Messages::setNextFileName(path);
            savePdf->trigger();
            // Ctrl+P starts printing: the print dialog (or, without a printer,
            // the question of a file to print into) comes up over the preview.
            QWidget* printing = nullptr;
            whenModalShown([&](QWidget* next) {
                printing = next;
                if (next != preview)
                    rejectDialog(next);
            });
            preview->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(preview));
            QTest::keySequence(preview, QKeySequence::Print);
            QTRY_VERIFY(printing);
            QVERIFY(printing != preview);
            preview->reject();
        });
        QVERIFY(ShowPrintPreview(nullptr, sampleHeader(), {line("黄芪", "30", "g")}));
        QCOMPARE(caption, QString("药方打印预览"));
        QCOMPARE(printKey, QKeySequence(QKeySequence::Print));
        // The PDF is proposed in the documents folder under the sheet's
        // document number and patient.
        QCOMPARE(Messages::lastShown()->text, dir.filePath("处方-C20261212103000-王小明.pdf"));
        QCOMPARE(layout.QuickRep1().label("QRLabel10")->text, QString("仁心堂处方笺"));
        QCOMPARE(readPdf(path).startingWith("C20261212103000").size(), 1);

        // A second composition replaces every text.
        PrescriptionHeader other;
        other.doses = 1;
        whenModalShown([](QWidget* modal) { rejectDialog(modal); });
        QVERIFY(ShowPrintPreview(nullptr, other, {}));
        QCOMPARE(layout.QuickRep1().label("QRLabel2")->text, QString());
        QCOMPARE(layout.QuickRep1().label("QRLabel14")->text, QString("处方金额(元)："));
        QVERIFY(layout.QuickRep1().memo("QRMemo1")->lines.isEmpty());
        programValues().ClinicName.clear();
    }

    // Under every skin, the preview's toolbar shows all its buttons on a
    // 1366 pixels wide screen (none hidden behind the toolbar's overflow).
    void previewToolbarFitsTheScreenUnderEverySkin_data()
    {
        QTest::addColumn<QString>("skin");
        for (const char* skin : {"默认皮肤", "湖蓝", "夜间深色", "高对比度"})
            QTest::newRow(skin) << QString::fromUtf8(skin);
    }
    void previewToolbarFitsTheScreenUnderEverySkin()
    {
        QFETCH(QString, skin);
        TempClinicFolder folder;
        QFile file(folder.programFolder() + "skin/" + skin + ".qss");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QWidget host;
        host.setStyleSheet(QString::fromUtf8(file.readAll()));
        QPrinter printer(QPrinter::HighResolution);
        std::unique_ptr<QPrintPreviewDialog> preview(
            makeReportPreview(printer, ComposePrintout(sampleHeader(), {}, {}), kPrintPreviewCaption, &host));
        preview->setWindowFlag(Qt::Window);
        preview->resize(1366, 700);
        preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(preview.get()));
        auto* toolBar = preview->findChild<QToolBar*>();
        QVERIFY(toolBar);
        for (const char* name : {"actionPrint", "actionSavePdf"}) {
            QAction* action = preview->findChild<QAction*>(name);
            QVERIFY2(action, name);
            QWidget* button = toolBar->widgetForAction(action);
            QVERIFY2(button && button->isVisible(), name);
            QVERIFY2(toolBar->rect().contains(button->geometry()), name);
        }
        QVERIFY2(toolBar->sizeHint().width() <= 1366, qPrintable(QString::number(toolBar->sizeHint().width())));
    }
};

QTEST_MAIN(TestPrintoutPdf)
#include "PrintoutPdfTest.moc"
