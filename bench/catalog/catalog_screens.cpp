// Shows one catalogue window on a small sample database, dressed in the
// default skin, for looking at it (screenshots under Xvfb):
//
//   catalog_screens goods|goodsclass|paperclass|userinfo|incompatibility|doses|names|main|damaged|picker OUT.png
//                   [--edit] [--filter=TEXT]
//
// "main" shows the main window with the inventory opened from its menu;
// "doses" the window 配伍禁忌 on its page of the toxic drugs' doses, "names"
// on its page of the clinic's own writings.
// "picker" the drug picker of 中药 with TEXT typed into its filter (with
// --filter) or into the inventory's filter (goods).
// "damaged" shows the main window whose day's backup finds OK.db damaged:
// the question that offers the newest good backup stays open (take the
// screenshot with `import -window root`, then end the program).
//
// The window is grabbed into OUT.png after it has been laid out and stays
// on the screen for two more seconds (for `import -window root`). --edit
// puts the window's current row into editing first.

#include "ScreenDriver.h"
#include "clinic/app/ClinicProgram.h"
#include "clinic/db/TDM.h"
#include "clinic/app/TfrmMain.h"
#include "clinic/catalog/U_goods.h"
#include "clinic/catalog/U_goodsclass.h"
#include "clinic/catalog/U_paperclass.h"
#include "clinic/catalog/U_selectzgoods.h"
#include "clinic/common/Skins.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/safety/DrugNames.h"
#include "clinic/safety/U_incompatibility.h"
#include "clinic/users/U_userinfo.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/maintenance/AutoBackup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <memory>

namespace {

void fillSample(Database& db)
{
    db.execScript(
        "insert into 类别表 (类别名称, 一级科目名, 说明) values"
        " ('中药', '解表药', '发散表邪，解除表证'), ('中药', '清热药', '清解里热'), ('中药', '补虚药', ''),"
        " ('西药', '抗生素', '抗菌消炎'), ('西药', '维生素', ''), ('药方库', '经方', '伤寒论、金匮要略方'),"
        " ('药方库', '时方', '');"
        "insert into 药品表 (类别ID, 药品名, 品种, 规格, 单位, 买入单价, 卖出单价, 库存量, 输入码, 说明) values"
        " ('1', '麻黄', '草质茎', '10g', '克', 0.12, 0.30, 1250, 'MH', '发汗散寒，宣肺平喘，利水消肿'),"
        " ('1', '桂枝', '嫩枝', '10g', '克', 0.08, 0.20, 860, 'GZ', '发汗解肌，温通经脉'),"
        " ('1', '紫苏叶', '叶', '10g', '克', 0.05, 0.15, 430.5, 'ZSY', ''),"
        " ('1', '生姜', '根茎', '10g', '克', 0.02, 0.06, 2000, 'SJ', '解表散寒，温中止呕'),"
        " ('1', '荆芥', '地上部分', '10g', '克', 0.06, 0.18, 75, 'JJ', ''),"
        " ('1', '防风', '根', '10g', '克', 0.15, 0.40, 0, 'FF', '祛风解表，胜湿止痛'),"
        " ('4', '阿莫西林胶囊', '胶囊', '0.25g×24粒', '盒', 8.5, 15.8, 36, 'AMXLJN', ''),"
        " ('4', '头孢拉定胶囊', '胶囊', '0.25g×24粒', '盒', 1234.5, 2345.67, 12, 'TBLDJN', '');"
        "insert into 用户表 (用户名, 登陆名, 密码) values ('ZHANG', '张医生', 'zhang2013'), ('LI', '李药师', '');");
    clinic::setLocalDrugName(db, QStringLiteral("熟川附"), QStringLiteral("附子"), QStringLiteral("本院饮片"));
    clinic::setLocalDrugName(db, QStringLiteral("香附子"), QString(), QStringLiteral("香附的写法"));
}

// Overwrites the root page of 药品表 with junk once the connection is closed.
void damageDrugTable(TDM& dm)
{
    const qint64 page = dm.ADOmain().scalar("select rootpage from sqlite_master where name = '药品表'").toLongLong();
    const qint64 pageSize = dm.ADOmain().scalar("PRAGMA page_size").toLongLong();
    dm.closeConnection();
    QFile file(kClinicDatabaseFile);
    if (file.open(QIODevice::ReadWrite) && file.seek((page - 1) * pageSize))
        file.write(QByteArray(int(pageSize), '\x5a'));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    loadQtTranslations(app);
    const auto args = readScreenArguments(app,
        "catalog_screens goods|goodsclass|paperclass|userinfo|incompatibility|doses|names|main|damaged|picker OUT.png "
        "[--edit] [--filter=TEXT]");
    if (!args)
        return 2;
    const QString which = args->which;
    const QString out = args->out;
    const bool edit = args->all.contains("--edit");
    QString filter;
    for (const QString& arg : args->all)
        if (arg.startsWith(QStringLiteral("--filter=")))
            filter = arg.mid(9);

    SampleClinicFolder folder(fillSample);
    TDM dm(kClinicDatabaseFile);

    std::unique_ptr<QWidget> window;
    if (which == "damaged") {
        programValues().CurrentUserID = QStringLiteral("1");
        const QString path = QFileInfo(kClinicDatabaseFile).absoluteFilePath();
        clinic::RunDailyBackup(path, QDateTime(QDate(2026, 5, 4), QTime(8, 0)));
        damageDrugTable(dm);
        auto* main = new TfrmMain;
        window.reset(main);
        main->show();
        QTimer::singleShot(800, main, [main] { main->runAutomaticBackup(); });
        return app.exec();
    }
    if (which == "picker") {
        TFrmSelectZGoods picker;
        ApplySkin(&picker);
        QTimer::singleShot(300, &picker, [&] {
            if (auto* box = picker.findChild<QLineEdit*>(QStringLiteral("filterEdit")))
                box->setText(filter);
        });
        QTimer::singleShot(600, &picker, [&] { picker.grab().save(out); });
        QTimer::singleShot(2600, &picker, &QDialog::reject);
        picker.selectDrugs(dm.ADOmain(), QStringLiteral("中药"));
        return 0;
    }
    if (which == "main") {
        auto* main = new TfrmMain;
        window.reset(main);
        main->show();
        main->menuAction(QStringLiteral("存货管理 "))->trigger();
    } else if (which == "goods")
        window = std::make_unique<TfrmGoods>();
    else if (which == "goodsclass")
        window = std::make_unique<TfrmGoodsClass>();
    else if (which == "paperclass")
        window = std::make_unique<TfrmPaperClass>();
    else if (which == "incompatibility" || which == "doses" || which == "names") {
        window = std::make_unique<TfrmIncompatibility>();
        if (which != "incompatibility")
            window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(which == "doses" ? 1 : 2);
    } else
        window = std::make_unique<TfrmUserinfo>();
    if (which != "main") {
        ApplySkin(window.get());
        window->show();
    }
    if (!filter.isEmpty())
        if (auto* box = window->findChild<QLineEdit*>(QStringLiteral("filterEdit")))
            box->setText(filter);
    if (edit) {
        const char* modify = which == "goods" ? "bsSkinButton4" : "bsSkinButton3";
        const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>(modify);
        if (QAbstractButton* button = buttons.isEmpty() ? nullptr : buttons.first())
            button->click();
    }
    return grabWhenShown(app, window.get(), out);
}
