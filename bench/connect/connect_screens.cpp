// Shows the 数据库连接… dialog on a sample clinic folder, dressed in the
// default skin, for looking at it (screenshots under Xvfb):
//
//   connect_screens file OUT.png          the working folder's OK.db chosen
//   connect_screens server OUT.png URI    the server of URI filled in and
//                                         tried (测试连接), as MAZUREL_DATABASE
//                                         would name it
//   connect_screens unreachable OUT.png   a server nobody answers, tried
//   connect_screens main OUT.png URI      the main window on the clinic data
//                                         of URI (its status bar names it)
//
// The start of Mazurel itself on a server (login, status bar, the message of
// an unreachable server, the password box) is shot from the program, run
// with MAZUREL_DATABASE set.
#include "ScreenDriver.h"
#include "clinic/app/ClinicProgram.h"
#include "clinic/app/TfrmMain.h"
#include "clinic/app/U_dbconnect.h"
#include "clinic/common/DatabaseLocation.h"
#include "clinic/common/ProgramFolder.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/common/Skins.h"
#include "clinic/db/TDM.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    loadQtTranslations(app);
    const auto args = readScreenArguments(app, "connect_screens file|server|unreachable|main OUT.png [URI]");
    if (!args)
        return 2;
    SampleClinicFolder folder([](Database&) {});
    setProgramFolder(folder.path());

    clinic::ResolvedLocation where = clinic::ResolveDatabaseLocation(QString(), QString());
    if (args->which == "server" && args->all.size() > 3)
        where = clinic::ResolveDatabaseLocation(args->all.at(3), QStringLiteral("postgresql://srv/clinic"));
    if (args->which == "main" && args->all.size() > 3) {
        TDM dm(clinic::ResolveDatabaseLocation(args->all.at(3), QString()));
        programValues().CurrentUserName = QStringLiteral("ADMIN");
        TfrmMain main;
        main.resize(1366, 740);
        main.show();
        return grabWhenShown(app, &main, args->out);
    }
    TDM dm(clinic::ResolveDatabaseLocation(QString(), QString()));
    auto* dialog = new TfrmDbConnect(where);
    ApplySkin(dialog);
    if (args->which == "unreachable") {
        dialog->findChild<QRadioButton*>("rbServer")->click();
        dialog->findChild<QSpinBox*>("edPort")->setValue(1);
        dialog->findChild<QLineEdit*>("edHost")->setText(QStringLiteral("127.0.0.1"));
        dialog->findChild<QLineEdit*>("edDatabase")->setText(QStringLiteral("clinic"));
        dialog->findChild<QLineEdit*>("edUser")->setText(QStringLiteral("clinic"));
        dialog->findChild<QPushButton*>("btnTest")->click();
    } else if (args->which == "server") {
        dialog->findChild<QLineEdit*>("edTestPassword")->setText(QStringLiteral("secret"));
        dialog->findChild<QPushButton*>("btnTest")->click();
    }
    dialog->show();
    return grabWhenShown(app, dialog, args->out);
}
