// Shows the program's save dialog in the folder of an open clinic database
// (OK.db in write-ahead-log mode, with its log and index beside it), dressed
// in the default skin, for looking at it (screenshots under Xvfb):
//
//   file_dialog_screens save OUT.png     备份数据库… gone to the data's folder
//   file_dialog_screens open OUT.png     导入送货清单 where it starts
#include "ScreenDriver.h"
#include "clinic/app/ClinicProgram.h"
#include "clinic/common/ProgramFolder.h"
#include "clinic/common/Skins.h"
#include "platform/widgets/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setClinicProgramIdentity(app);
    const auto args = readScreenArguments(app, "file_dialog_screens save|open OUT.png");
    if (!args)
        return 2;
    SampleClinicFolder folder([](Database& db) { db.useWriteAheadLog(); });
    setProgramFolder(folder.path());
    Database db = Database::open(QDir(folder.path()).filePath(QStringLiteral("OK.db")));
    db.execute(QStringLiteral("update 设置表 set 诊所名称=诊所名称"));
    const bool save = args->which == QLatin1String("save");
    const auto dialog = save ? filedialog::build(nullptr, filedialog::Purpose::Save, QStringLiteral("备份数据库"),
                                   QStringLiteral("备份.db"), QStringLiteral("数据库文件 (*.db);;所有文件 (*)"))
                             : filedialog::build(nullptr, filedialog::Purpose::Open, QStringLiteral("导入送货清单"),
                                   QString(), QStringLiteral("CSV 文件 (*.csv);;所有文件 (*)"));
    if (save) {
        dialog->setDirectory(folder.path());
        dialog->selectNameFilter(QStringLiteral("所有文件 (*)"));
        dialog->selectFile(QStringLiteral("备份.db"));
    }
    ApplySkin(dialog.get());
    dialog->setViewMode(QFileDialog::Detail);
    dialog->resize(900, 520);
    dialog->show();
    return grabWhenShown(app, dialog.get(), args->out, 1500);
}
