// Shows one stock window on a small sample database, or on a clinic database
// given (the ten-year demo), dressed in the default skin, for looking at it
// (screenshots under Xvfb):
//
//   stock_screens receive|stocktake|reminder|ledger|receipts OUT.png [DB [yyyy-mm-dd]]
//
// "receive" has a delivery of four lines typed and the input code "sj" in
// the drug box with its choice list open (on a given database); "stocktake"
// the sheet of a category with two counts typed and the next row current;
// "reminder" is read as of the day given (2026-12-01 by default); "ledger"
// and "receipts" their searches run without criteria.
#include "ScreenDriver.h"
#include "clinic/app/ClinicProgram.h"
#include "clinic/common/Skins.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/queries/QueryController.h"
#include "clinic/stock/ReceivingWindow.h"
#include "clinic/stock/StockQueryWindows.h"
#include "clinic/stock/StockReminderWindow.h"
#include "clinic/stock/StocktakeWindow.h"

#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

namespace {

void fillSample(Database& db)
{
    db.execScript(
        "insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '解表药'), (2, '中药', '补虚药');"
        "insert into 药品表 (ID, 类别ID, 药品名, 品种, 规格, 单位, 买入单价, 卖出单价, 库存量, 输入码) values"
        " (1, '1', '麻黄', '草质茎', '饮片', '克', 0.12, 0.30, 1250, 'MH'),"
        " (2, '1', '桂枝', '嫩枝', '饮片', '克', 0.08, 0.20, 860, 'GZ'),"
        " (3, '1', '紫苏叶', '叶', '', '克', 0.05, 0.15, 430.5, 'ZSY'),"
        " (4, '2', '黄芪', '根', '饮片', '克', 0.10, 0.36, 40, 'HQ'),"
        " (5, '2', '当归', '根', '', '克', 0.22, 0.50, 2500, 'DG');"
        "insert into 库存流水 (药品ID, 时间, 类型, 变动量, 变动后库存, 单据号, 操作员) values"
        " (1, '2026-01-01 08:00:00', '期初', 1000, 1000, '', ''), (2, '2026-01-01 08:00:00', '期初', 900, 900, '', ''),"
        " (3, '2026-01-01 08:00:00', '期初', 430.5, 430.5, '', ''), (4, '2026-01-01 08:00:00', '期初', 100, 100, '', ''),"
        " (5, '2026-01-01 08:00:00', '期初', 500, 500, '', ''),"
        " (1, '2026-11-02 16:30:00', '入库', 500, 1500, '1', '李药师'),"
        " (5, '2026-11-02 16:30:00', '入库', 2000, 2500, '1', '李药师'),"
        " (1, '2026-11-20 10:12:00', '扣减', -250, 1250, 'C20261120101200', '张医生'),"
        " (2, '2026-11-20 10:12:00', '扣减', -40, 860, 'C20261120101200', '张医生'),"
        " (4, '2026-11-28 09:40:00', '扣减', -60, 40, 'C20261128094000', '张医生');"
        "insert into 进货单 (ID, 供应商, 日期, 送货单号, 操作员, 时间) values"
        " (1, '康美药业', '2026-11-02', 'KM-20261102-07', '李药师', '2026-11-02 16:30:00');"
        "insert into 进货明细 (进货单ID, 药品ID, 药品名, 规格, 单位, 数量, 进价, 批号, 有效期) values"
        " (1, 1, '麻黄', '饮片', '克', 500, 0.12, 'MH2611A', '2027-01-15'),"
        " (1, 5, '当归', '', '克', 2000, 0.22, 'DG2611B', '2028-10-31');"
        "insert into 药品库存下限 (药品ID, 最低库存) values (4, 100), (2, 500);");
}

ReceiptLine line(qint64 id, const char* name, const char* grade, const char* quantity, const char* price,
    const char* batch, const char* expiry)
{
    ReceiptLine l;
    l.drugId = id;
    l.name = QString::fromUtf8(name);
    l.grade = QString::fromUtf8(grade);
    l.unit = QStringLiteral("克");
    l.quantity = *Decimal4::parse(QString::fromUtf8(quantity));
    l.price = Decimal4::parse(QString::fromUtf8(price));
    l.batch = QString::fromUtf8(batch);
    l.expiry = QString::fromUtf8(expiry);
    return l;
}

// Keys as a user types them into a box.
void type(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A');
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &event);
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    loadQtTranslations(app);
    const auto args = readScreenArguments(
        app, "stock_screens receive|stocktake|reminder|ledger|receipts OUT.png [DB [yyyy-mm-dd]]");
    if (!args)
        return 2;
    const bool given = args->all.size() > 3;
    const QDate today = args->all.size() > 4 ? QDate::fromString(args->all[4], Qt::ISODate) : QDate(2026, 12, 1);
    std::optional<SampleClinicFolder> folder;
    if (!given)
        folder.emplace(fillSample);
    TDM dm(given ? QFileInfo(args->all[3]).absoluteFilePath() : kClinicDatabaseFile);
    std::unique_ptr<QWidget> window;
    const QString which = args->which;
    if (which == "receive") {
        auto* w = new ReceivingWindow;
        window.reset(w);
        w->setToday(QDate(2026, 12, 1));
        w->findChild<QLineEdit*>("edtSupplier")->setText(QStringLiteral("康美药业"));
        w->findChild<QLineEdit*>("edtNote")->setText(QStringLiteral("KM-20261201-03"));
        if (given) {
            // The drugs of the given database, found as a dispenser types them.
            Database& db = dm.ADOmain();
            const DrugUseCounts uses = LoadDrugUseCounts(db, today);
            for (const char* code : {"mh", "gz", "hq", "dg"}) {
                const QList<InputCodeMatch> found = lookUpReceivingDrug(db, QString::fromLatin1(code), uses);
                if (found.isEmpty())
                    continue;
                ReceiptLine l = line(found[0].id.toLongLong(), "", "", "1000", "0.12", "B2612A", "2028-11-30");
                l.name = found[0].name;
                l.grade = found[0].grade;
                l.unit = found[0].unit;
                w->addLine(l);
            }
            // Typed once the year of use counts is read, as a dispenser
            // a moment after opening the window would.
            auto* wait = new QTimer(w);
            QObject::connect(wait, &QTimer::timeout, w, [w, wait] {
                if (!w->useCountsReady())
                    return;
                wait->stop();
                type(w->findChild<QLineEdit*>("edtDrug"), QStringLiteral("sj"));
            });
            wait->start(100);
        } else {
            w->addLine(line(1, "麻黄", "饮片", "1000", "0.125", "MH2612A", "2028-11-30"));
            w->addLine(line(2, "桂枝", "饮片", "500", "0.08", "GZ2612C", "2028-10-31"));
            w->addLine(line(4, "黄芪", "饮片", "2000", "0.11", "HQ2612A", "2029-05-31"));
            w->addLine(line(5, "当归", "", "1500", "0.23", "DG2612D", "2028-12-31"));
            w->findChild<QLineEdit*>("edtDrug")->setText(QStringLiteral("zsy"));
        }
    } else if (which == "stocktake") {
        auto* w = new StocktakeWindow;
        window.reset(w);
        auto* category = w->findChild<QComboBox*>("cmbCategory");
        category->setCurrentIndex(given ? 1 : category->findData(QStringLiteral("1")));
        w->loadSheet();
        // Two counts typed, Enter after each: the third row is next.
        QTableWidget* sheet = w->sheet();
        for (int row = 0; row < 2 && row < sheet->rowCount(); ++row) {
            const Decimal4 book = Decimal4::parse(sheet->item(row, 3)->text()).value_or(Decimal4());
            sheet->item(row, 4)->setText((book + Decimal4::fromInteger(row == 0 ? -5 : 12)).toString());
        }
        sheet->setCurrentCell(std::min(2, sheet->rowCount() - 1), 4);
    } else if (which == "reminder") {
        auto* w = new StockReminderWindow;
        window.reset(w);
        w->load(today);
    } else if (which == "ledger") {
        auto* w = new StockLedgerQueryWindow;
        window.reset(w);
        w->controller()->run();
    } else {
        auto* w = new ReceiptQueryWindow;
        window.reset(w);
        w->controller()->run();
    }
    ApplySkin(window.get());
    window->resize(1280, 640);
    window->show();
    return grabWhenShown(app, window.get(), args->out, given ? 4000 : 800);
}
