// One of two workstations of a clinic on a server, for looking at them
// side by side under Xvfb (bench/workstations/two_workstations.sh starts
// both and takes the screenshots):
//
//   workstation_screens 诊室一|诊室二 URI SYNC_DIR
//
// Each is Mazurel's main window on the clinic at URI, half the screen wide
// (诊室一 on the left). The two take turns through marker files in SYNC_DIR:
//   1. 诊室一 writes and saves a prescription for 王秀英        -> saved
//   2. 诊室二 searches 历史药方查询 and finds it               -> found
//      (the script takes its first screenshot)                  -> shot
//   3. 诊室二 opens the drug inventory on 黄芪                  -> inventory
//   4. 诊室一 types a new stock of 黄芪 there and saves it      -> changed
//   5. 诊室二 types another stock over the one it read and saves:
//      the refusal is a real message box                        -> refusing
// The script takes its second screenshot after "refusing".
#include "clinic/app/ClinicProgram.h"
#include "clinic/app/NoteMdiArea.h"
#include "clinic/app/TfrmMain.h"
#include "clinic/common/Openers.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/common/Skins.h"
#include "clinic/db/TDM.h"
#include "clinic/prescription/PrescriptionLineSet.h"
#include "clinic/prescription/U_openpaper.h"
#include "clinic/queries/QueryController.h"
#include "clinic/queries/U_paperOld.h"
#include "platform/widgets/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTimer>
#include <functional>

namespace {

QString g_syncDir;

void mark(const char* name)
{
    QFile file(QDir(g_syncDir).filePath(QString::fromLatin1(name)));
    file.open(QIODevice::WriteOnly);
}

// Runs `then` once the other workstation has written `name`.
void whenMarked(const char* name, std::function<void()> then)
{
    const QString path = QDir(g_syncDir).filePath(QString::fromLatin1(name));
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, path, then] {
        if (!QFile::exists(path))
            return;
        timer->stop();
        timer->deleteLater();
        then();
    });
    timer->start(100);
}

template <typename W> W* activeWindow(TfrmMain& main)
{
    QMdiSubWindow* sub = main.mdi()->activeSubWindow();
    return sub ? qobject_cast<W*>(sub->widget()) : nullptr;
}

// Types into a box key by key, as a user does, so that the window sees an edit begin.
void typeKeys(QWidget* box, const QString& text)
{
    box->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->selectAll();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &release);
    }
}

void click(QWidget* window, const char* button)
{
    window->findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
}

void firstRoom(TfrmMain& main)
{
    OpenPrescriptionWriting();
    auto* writing = activeWindow<TfrmOpenPaper>(main);
    writing->findChild<QLineEdit*>("bsSkinEdit1")->setText(QStringLiteral("王秀英"));
    writing->findChild<QSpinBox*>("bsSkinNumericEdit1")->setValue(7);
    appendPrescriptionLines(writing->prescriptionLines(),
        {{"黄芪", "", "30", "克"}, {"白术", "", "15", "克"}, {"防风", "", "10", "克"}, {"当归", "", "10", "克"}});
    click(writing, "bsSkinButton5");  // 处方计价
    click(writing, "bsSkinButton14"); // 保存到历史药方
    mark("saved");

    whenMarked("inventory", [&main] {
        OpenDrugInventory(QStringLiteral("1"), QStringLiteral("1"));
        QWidget* goods = main.mdi()->activeSubWindow()->widget();
        typeKeys(goods->findChild<QWidget*>("bsSkinDBNumericEdit1"), QStringLiteral("480"));
        click(goods, "bsSkinButton5"); // 保存
        mark("changed");
    });
}

void secondRoom(TfrmMain& main)
{
    whenMarked("saved", [&main] {
        OpenHistoryQuery();
        auto* history = activeWindow<TfrmpaperOld>(main);
        QObject::connect(history->controller(), &QueryController::queryFinished, history, [&main](bool) {
            QTimer::singleShot(300, [&main] { mark("found"); });
            // After the script's first screenshot.
            whenMarked("shot", [&main] {
                OpenDrugInventory(QStringLiteral("1"), QStringLiteral("1"));
                mark("inventory");
                whenMarked("changed", [&main] {
                    QWidget* goods = main.mdi()->activeSubWindow()->widget();
                    typeKeys(goods->findChild<QWidget*>("bsSkinDBNumericEdit1"), QStringLiteral("450"));
                    Messages::setTestMode(false); // the refusal in a real box
                    mark("refusing");
                    click(goods, "bsSkinButton5");
                });
            });
        });
        history->controller()->run();
    });
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setClinicProgramIdentity(app);
    const QStringList args = app.arguments();
    const QString room = args.value(1);
    if (args.size() != 4 || (room != QStringLiteral("诊室一") && room != QStringLiteral("诊室二"))) {
        fprintf(stderr, "usage: workstation_screens 诊室一|诊室二 URI SYNC_DIR\n");
        return 2;
    }
    g_syncDir = args[3];
    const bool first = room == QStringLiteral("诊室一");
    Messages::setTestMode(true); // the completion messages are not shown

    TDM dm(args[2]);
    programValues().CurrentUserID = QStringLiteral("1");
    programValues().CurrentUserName = first ? QStringLiteral("张医生") : QStringLiteral("李医生");
    TfrmMain main;
    main.setWindowTitle(main.windowTitle() + QStringLiteral(" — ") + room);
    main.setGeometry(first ? 0 : 683, 0, 683, 740);
    main.show();
    QTimer::singleShot(800, &main, [&main, first] { first ? firstRoom(main) : secondRoom(main); });
    return app.exec();
}
