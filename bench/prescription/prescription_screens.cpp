// Shows a prescription window with ten lines on a small sample database,
// dressed in the default skin, for looking at it (screenshots under Xvfb):
//
//   prescription_screens open|lines|choices|old|deducted|again|conflict|refused|warning OUT.png
//
// open: 开药方 priced, header tab in front; lines: the same with the line
// tab in front and a line being edited; choices: the line tab with a new
// line whose input code "d" has opened the choice list; deducted: after 扣减库存; old: the
// saved prescription in 旧药方; conflict: 开药方 with a 十八反 pair added;
// refused: 剂数 typed as "1,5" and 处方计价 pressed a second after the window
// shows, so that the message naming the box is on the screen (a real box);
// warning: conflict with 附子 over its dose, and the box 处方计价 asks
// (take it with `import -window root`); again: deducted, then 扣减库存
// pressed a second time, so that its question (default 否) is on the screen.
// The window is grabbed into OUT.png after it
// has been laid out and stays on the screen two more seconds (for
// `import -window root`).

#include "ScreenDriver.h"
#include "clinic/app/ClinicProgram.h"
#include "clinic/lines/LineFields.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/common/Skins.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/prescription/PrescriptionLineSet.h"
#include "clinic/prescription/U_onepaper.h"
#include "clinic/prescription/U_openpaper.h"
#include "platform/widgets/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <memory>

namespace {

const QList<LineFields> kLines = {
    {"黄芪", "", "30", "克"},
    {"白术", "", "15", "克"},
    {"防风", "", "10", "克"},
    {"党参", "", "15", "克"},
    {"当归", "", "10", "克"},
    {"陈皮", "", "6", "克"},
    {"升麻", "", "6", "克"},
    {"柴胡", "", "6", "克"},
    {"炙甘草", "", "6", "克"},
    {"人参", "", "3", "g"},
};

void fillSample(Database& db)
{
    db.execScript(
        "insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '补虚药'), (2, '药方库', '经方');"
        "insert into 药品表 (类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码, 说明) values"
        " ('1', '黄芪', '', '克', 0.36, 500, 'HQ', '补气升阳，益卫固表，利水消肿，托毒生肌。'),"
        " ('1', '白术', '', '克', 0.42, 300, 'BZ', '健脾益气，燥湿利水，止汗，安胎。'),"
        " ('1', '防风', '', '克', 0.40, 200, 'FF', '祛风解表，胜湿止痛，止痉。'),"
        " ('1', '党参', '', '克', 0.55, 40, 'DS', '补脾肺气，补血，生津。'),"
        " ('1', '当归', '', '克', 0.50, 400, 'DG', '补血调经，活血止痛，润肠通便。'),"
        " ('1', '陈皮', '', '克', 0.12, 800, 'CP', '理气健脾，燥湿化痰。'),"
        " ('1', '升麻', '', '克', 0.30, 150, 'SM', ''),"
        " ('1', '柴胡', '', '克', 0.45, 150, 'CH', ''),"
        " ('1', '炙甘草', '', '克', 0.20, 600, 'ZGC', '');"
        "insert into 病历表 (ID, 病历编号, 姓名, 性别, 年龄) values (1, 'T20261212083000', '王秀英', '女', '46岁');");
}

PrescriptionForm* writingWindow(bool deduct)
{
    auto* window = new TfrmOpenPaper;
    window->linkToRecord(QStringLiteral("1"), nullptr);
    window->findChild<QLineEdit*>("bsSkinEdit4")->setText(QStringLiteral("忌生冷油腻，避风寒"));
    window->findChild<QLineEdit*>("bsSkinEdit5")->setText(QStringLiteral("水煎服，日一剂，早晚分服"));
    window->findChild<QSpinBox*>("bsSkinNumericEdit1")->setValue(7);
    appendPrescriptionLines(window->prescriptionLines(), kLines);
    window->findChild<QAbstractButton*>("bsSkinButton5")->click();
    if (deduct)
        window->findChild<QAbstractButton*>("bsSkinButton15")->click();
    return window;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    loadQtTranslations(app);
    const auto args = readScreenArguments(
        app, "prescription_screens open|lines|choices|old|deducted|again|conflict|refused|warning OUT.png");
    if (!args)
        return 2;
    const QString which = args->which;
    const QString out = args->out;
    Messages::setTestMode(true); // the completion messages are not shown

    SampleClinicFolder folder(fillSample);
    TDM dm(kClinicDatabaseFile);
    programValues().CurrentUserName = QStringLiteral("张医生");

    std::unique_ptr<PrescriptionForm> window;
    if (which == "old") {
        std::unique_ptr<PrescriptionForm> writing(writingWindow(false));
        writing->findChild<QAbstractButton*>("bsSkinButton14")->click();
        auto* old = new TfrmOnePaper;
        old->loadPrescription(QStringLiteral("1"));
        window.reset(old);
    } else {
        window.reset(writingWindow(which == "deducted" || which == "again"));
    }
    if (which == "conflict" || which == "warning") // 海藻 against the 炙甘草 of the sample: a 十八反 pair, shown in red
        appendPrescriptionLines(window->lineSet().rows(), {{"海藻", "", "10", "克"}});
    if (which == "warning") {
        appendPrescriptionLines(window->lineSet().rows(), {{"附子", "", "30", "克"}});
        Messages::setTestMode(false); // the real question box
        QTimer::singleShot(300, window.get(), [w = window.get()] { w->bsSkinButton5Click(); });
    }
    if (which == "again") {
        QTimer::singleShot(300, window.get(), [w = window.get()] {
            Messages::setTestMode(false); // the real question box
            w->bsSkinButton15Click();
        });
    }
    if (which == "lines") {
        window->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
        window->findChild<QAbstractButton*>("bsSkinButton10")->click();
    }
    if (which == "choices") {
        window->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
        QTimer::singleShot(500, window.get(), [&window] {
            window->findChild<QAbstractButton*>("bsSkinButton8")->click();
            auto* name = window->findChild<QLineEdit*>("bsSkinDBEdit2");
            QKeyEvent key(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
            QCoreApplication::sendEvent(name, &key);
        });
    }
    if (which == "refused") {
        QTimer::singleShot(1000, window.get(), [&window] {
            auto* doses = window->findChild<QSpinBox*>("bsSkinNumericEdit1")->findChild<QLineEdit*>();
            doses->setText(QStringLiteral("1,5"));
            Messages::setTestMode(false);
            window->findChild<QAbstractButton*>("bsSkinButton5")->click();
        });
    }
    ApplySkin(window.get());
    window->show();
    return grabWhenShown(app, window.get(), out);
}
