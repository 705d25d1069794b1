// The printed prescription sheet as a PDF: an A5 page whose texts stand at
// their millimetre positions (read back with pdftotext -bbox), with a Chinese
// font embedded and a text layer that reads ideographs, not radicals; long
// names, 规格 and decimal doses kept whole in their columns; a long
// prescription over more sheets with nothing left out; mazurel-admin
// print-pdf; and the print preview with its "保存为PDF", opening with its
// whole toolbar at 1366×768.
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
#include <QScreen>
#include <QToolBar>
#include <QtTest>

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;

struct PdfWord
{
    QString text; // as the PDF's text layer reads it
    QRectF box;   // millimetres from the page's top-left corner
    int page = 0; // from 0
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

// The first page's size and the words of every page, by pdftotext -bbox.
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
    static const QRegularExpression word(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    int pageIndex = -1;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++pageIndex;
            continue;
        }
        const QPointF topLeft(m.captured(1).toDouble() * kMmPerPoint, m.captured(2).toDouble() * kMmPerPoint);
        const QPointF bottomRight(m.captured(3).toDouble() * kMmPerPoint, m.captured(4).toDouble() * kMmPerPoint);
        page.words << PdfWord{m.captured(5), QRectF(topLeft, bottomRight), pageIndex};
    }
    return page;
}

// The plain text of a PDF, by pdftotext.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start(
        QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    return QString::fromUtf8(process.readAllStandardOutput());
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
// The drug area on the sheet.
const QRectF kDrugArea(kMargin + 6.35, kMargin + 42.33, 110.33, 97.63);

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
        const QList<ReportPage> sheets = ComposePrintout(sampleHeader(),
            {line("黄芪", "30", "g"), line("当归", "10", "克")}, QStringLiteral("仁心堂"), reportTextWidth());
        QCOMPARE(sheets.size(), 1);
        const ReportPage& page = sheets.first();
        QString error;
        QVERIFY2(writeReportPdf(sheets, path, "C20261212103000", &error), qPrintable(error));
        const PdfPage pdf = readPdf(path);
        QVERIFY(qAbs(pdf.size.width() - 148) < 0.5);
        QVERIFY(qAbs(pdf.size.height() - 210) < 0.5);

        // Each label's first word starts at its corner (the top of its line).
        for (const ReportItem& item : page.items) {
            const auto* label = std::get_if<ReportLabel>(&item);
            if (!label || label->name.isEmpty() || label->text.isEmpty())
                continue;
            const QString first = label->text.section(' ', 0, 0);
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
            {"门诊号:", 3.2, 13.2, 16.9},
            {"名:", 2.9, 19.8, 27.5},
            {"别:", 39.2, 19.8, 27.5},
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
        const QList<PdfWord> first = pdf.containing("黄芪30g");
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

    // Searching the PDF finds the names as they were typed: no character of
    // its text layer is a CJK radical or stroke (⻩ for 黄, ⽚ for 片, ⻔ for 门)
    // or a variant drawn alike (㬵 for 胶).
    void textLayerReadsIdeographsNotRadicals()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("search.pdf");
        const QList<ReportPage> sheets = ComposePrintout(sampleHeader(),
            {line("黄芪", "30", "g", "饮片"), line("熟地黄", "15", "g", "精选饮片"), line("黄连", "3", "g", "片"),
                line("门冬", "9", "g"), line("阿胶", "9", "g"), line("阿莫西林胶囊", "2", "盒", "0.25g×24粒")},
            QStringLiteral("仁心堂"), reportTextWidth());
        QVERIFY(writeReportPdf(sheets, path, "C20261212103000", nullptr));
        const QString text = pdfText(path);
        for (const char* word : {"黄芪饮片30g", "熟地黄精选饮片15g", "黄连片3g", "门冬9g", "阿胶9g", "阿莫西林胶囊",
                 "门诊号", "处方笺", "用法用量"})
            QVERIFY2(text.contains(QString::fromUtf8(word)), word);
        for (char32_t c : text.toUcs4())
            QVERIFY2(!(c >= 0x2E80 && c <= 0x2FDF) && !(c >= 0x31C0 && c <= 0x31EF),
                qPrintable(QString::number(uint(c), 16)));
    }

    // Long names, long 规格 and decimal doses: every herb's name and dose are
    // printed whole, the dose in its herb's column (on its line or right
    // below it), nothing outside the drug area.
    void longNamesKeepTheirDosesInTheirColumns()
    {
        struct Herb
        {
            const char* name;
            const char* grade;
            const char* quantity;
            const char* printed; // the cell's first line
            const char* dose;    // where it is on a line of its own: that line
        };
        const Herb herbs[] = {
            {"熟地黄", "精选饮片", "15", "熟地黄精选饮片15g", nullptr},
            {"龙眼肉", "精选饮片", "10", "龙眼肉精选饮片10g", nullptr},
            {"当归", "", "7.5", "当归7.5g", nullptr},
            {"炙淫羊藿叶", "精选饮片", "12.5", "炙淫羊藿叶12.5g", nullptr},
            {"蜜炙枇杷叶炭", "酒洗炒制", "12.5", "蜜炙枇杷叶炭", "酒洗炒制12.5g"},
            {"盐炒车前子", "精选饮片", "0.25", "盐炒车前子0.25g", nullptr},
            {"北柴胡", "醋炙", "9", "北柴胡醋炙9g", nullptr},
            {"川芎", "酒炙", "7.5", "川芎酒炙7.5g", nullptr},
            {"很长很长很长很长很长的药名", "", "100.25", "很长很长很长很长很", "长的药名100.25g"},
        };
        QList<PrescriptionLine> lines;
        for (const Herb& h : herbs)
            lines << line(QString::fromUtf8(h.name), h.quantity, "g", QString::fromUtf8(h.grade));
        QTemporaryDir dir;
        const QString path = dir.filePath("long.pdf");
        const QList<ReportPage> sheets = ComposePrintout(sampleHeader(), lines, {}, reportTextWidth());
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets.first().memo("QRMemo1")->font.pointSize, 10.0);
        QVERIFY(writeReportPdf(sheets, path, {}, nullptr));
        const PdfPage pdf = readPdf(path);
        const double column = kDrugArea.width() / 3;
        for (int i = 0; i < int(std::size(herbs)); ++i) {
            const Herb& h = herbs[i];
            const QList<PdfWord> first = pdf.startingWith(QString::fromUtf8(h.printed));
            QVERIFY2(first.size() == 1, h.printed);
            QCOMPARE(first[0].text, QString::fromUtf8(h.printed));
            // Column i % 3, after its leading space.
            const double left = kDrugArea.left() + (i % 3) * column;
            QVERIFY2(first[0].box.left() > left && first[0].box.left() < left + 5, h.printed);
            QVERIFY2(first[0].box.right() < left + column, h.printed);
            if (h.dose) {
                const QList<PdfWord> dose = pdf.startingWith(QString::fromUtf8(h.dose));
                QVERIFY2(dose.size() == 1, h.dose);
                QVERIFY2(qAbs(dose[0].box.left() - first[0].box.left()) < 0.1, h.dose);
                // On the next line: 1.2 ems of 10 points below.
                QVERIFY2(qAbs(dose[0].box.top() - first[0].box.top() - 1.2 * pointsToMm(10)) < 0.3, h.dose);
            }
        }
        for (const PdfWord& word : pdf.words)
            if (word.box.center().y() > kDrugArea.top() - 1 && word.box.center().y() < kDrugArea.bottom() + 1)
                QVERIFY2(kDrugArea.contains(word.box.center()) && word.box.left() > kDrugArea.left()
                        && word.box.right() < kDrugArea.right() + 0.5,
                    qPrintable(word.text));
    }

    // Fifty long lines: the font steps down, then the sheet goes on
    // over more pages, each with the whole form and its number; every line
    // is printed once, inside the drug area.
    void fiftyLongLinesGoOnOverSheetsAndNothingIsLeftOut()
    {
        QList<PrescriptionLine> lines;
        for (int i = 1; i <= 30; ++i)
            lines << line(QStringLiteral("盐炒车前子%1号").arg(i), "12.5", "g", QStringLiteral("精选饮片"));
        for (int i = 1; i <= 20; ++i)
            lines << line(QStringLiteral("很长的中成药名称").repeated(4) + QStringLiteral("%1号").arg(i), "2", "盒",
                QStringLiteral("每盒十二袋每袋十克装"));
        QTemporaryDir dir;
        const QString path = dir.filePath("forty.pdf");
        const QList<ReportPage> sheets = ComposePrintout(sampleHeader(), lines, {}, reportTextWidth());
        QVERIFY(sheets.size() >= 2);
        QVERIFY(writeReportPdf(sheets, path, {}, nullptr));
        const PdfPage pdf = readPdf(path);
        for (int page = 0; page < sheets.size(); ++page) {
            int found = 0;
            for (const PdfWord& word : pdf.words)
                if (word.page == page
                    && (word.text == QStringLiteral("王小明")
                        || word.text == QStringLiteral("第%1张，共%2张").arg(page + 1).arg(sheets.size())))
                    ++found;
            QVERIFY2(found == 2, qPrintable(QString::number(page)));
        }
        const QString text = pdfText(path);
        for (int i = 1; i <= 30; ++i)
            QVERIFY2(text.count(QStringLiteral("盐炒车前子%1号").arg(i)) == 1, qPrintable(QString::number(i)));
        QCOMPARE(text.count(QStringLiteral("12.5g")), 30);
        for (int i = 1; i <= 20; ++i)
            QVERIFY2(text.count(QStringLiteral("中成药名称%1号").arg(i)) == 1, qPrintable(QString::number(i)));
        QCOMPARE(text.count(QStringLiteral("每盒十二袋每袋十克装2盒")), 20);
        for (const PdfWord& word : pdf.words)
            if (word.box.center().y() > kDrugArea.top() - 1 && word.box.center().y() < kDrugArea.bottom() + 1)
                QVERIFY2(kDrugArea.contains(word.box.center()) && word.box.left() > kDrugArea.left()
                        && word.box.right() < kDrugArea.right() + 0.5,
                    qPrintable(word.text));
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
        QCOMPARE(pdf.startingWith("挂号费(元)：").first().text, QString("挂号费(元)："));
        QVERIFY(pdfText(path).contains("黄芪30g"));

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
        QCOMPARE(layout.QuickRep1().first().label("QRLabel10")->text, QString("仁心堂处方笺"));
        QCOMPARE(readPdf(path).startingWith("C20261212103000").size(), 1);

        // A second composition replaces every text.
        PrescriptionHeader other;
        other.doses = 1;
        whenModalShown([](QWidget* modal) { rejectDialog(modal); });
        QVERIFY(ShowPrintPreview(nullptr, other, {}));
        QCOMPARE(layout.QuickRep1().size(), 1);
        QCOMPARE(layout.QuickRep1().first().label("QRLabel2")->text, QString());
        QCOMPARE(layout.QuickRep1().first().label("QRLabel14")->text, QString("处方金额(元)："));
        QVERIFY(layout.QuickRep1().first().memo("QRMemo1")->lines.isEmpty());
        programValues().ClinicName.clear();
    }

    // Under every skin, the preview opened on a 1366×768 screen shows all its
    // toolbar's buttons (none hidden behind the toolbar's overflow "»").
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
        std::unique_ptr<QPrintPreviewDialog> preview(makeReportPreview(
            printer, ComposePrintout(sampleHeader(), {}, {}, reportTextWidth()), kPrintPreviewCaption, &host));
        preview->setWindowFlag(Qt::Window);
        // The test screen is not 1366×768: the size the preview takes there.
        auto* toolBar = preview->findChild<QToolBar*>();
        QVERIFY(toolBar);
        preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(preview.get()));
        const QSize opened = reportPreviewSize(toolBar->sizeHint(), QSize(1366, 768));
        QVERIFY2(opened.width() <= 1366 && opened.height() <= 768 - 40, qPrintable(QString::number(opened.width())));
        preview->resize(opened);
        QTest::qWait(50);
        for (const char* name : {"actionPrint", "actionSavePdf"}) {
            QAction* action = preview->findChild<QAction*>(name);
            QVERIFY2(action, name);
            QWidget* button = toolBar->widgetForAction(action);
            QVERIFY2(button && button->isVisible(), name);
            QVERIFY2(toolBar->rect().contains(button->geometry()), name);
        }
        QVERIFY2(
            toolBar->sizeHint().width() <= toolBar->width(), qPrintable(QString::number(toolBar->sizeHint().width())));
    }

    // The size the preview opens at: its toolbar's width, at least 1000 by
    // 760 pixels, never beyond the screen's free area (less the frame).
    void previewOpensLargeEnoughForItsToolbar()
    {
        struct Case
        {
            QSize toolBar;
            QSize available;
            QSize opened;
        };
        const Case cases[] = {
            {{900, 40}, {1366, 768}, {1000, 728}},
            {{1150, 40}, {1366, 768}, {1174, 728}},
            {{1500, 40}, {1366, 768}, {1366, 728}},
            {{900, 40}, {1920, 1040}, {1000, 760}},
            {{900, 40}, {800, 600}, {800, 560}},
        };
        for (const Case& c : cases)
            QCOMPARE(reportPreviewSize(c.toolBar, c.available), c.opened);
        // The dialog takes it when it opens.
        QPrinter printer(QPrinter::HighResolution);
        std::unique_ptr<QPrintPreviewDialog> preview(makeReportPreview(
            printer, ComposePrintout(sampleHeader(), {}, {}, reportTextWidth()), kPrintPreviewCaption, nullptr));
        auto* toolBar = preview->findChild<QToolBar*>();
        QVERIFY(toolBar);
        preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(preview.get()));
        QCOMPARE(preview->size(),
            reportPreviewSize(toolBar->sizeHint(), QGuiApplication::primaryScreen()->availableGeometry().size()));
    }
};

QTEST_MAIN(TestPrintoutPdf)
#include "PrintoutPdfTest.moc"
