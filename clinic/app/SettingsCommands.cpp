/*
 * Ties each of the three settings to its input-box texts, its 设置表 column and its program-wide
 * value, and runs the command that changes one of them. runSettingCommand checks administrator
 * rights and asks for the value. It then writes the value either to this computer's default
 * password or, through writeSetting, to the lowest-ID row of 设置表, and only after that updates the
 * program value.
 */
#include "clinic/app/SettingsCommands.h"

#include "clinic/db/TDM.h"
#include "clinic/common/ProgramFolder.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/users/AdministratorRights.h"
#include "platform/widgets/Messages.h"

SettingCommandTexts settingCommandTexts(ClinicSetting setting)
{
    switch (setting) {
    case ClinicSetting::ClinicName:
        return {QStringLiteral("设置诊所名称"), QStringLiteral("设置诊所名称"), QStringLiteral("诊所名称")};
    case ClinicSetting::DefaultLoginName:
        return {QStringLiteral("设置默认登陆名       "), QStringLiteral("设置默认登陆名         "),
            QStringLiteral("默认登陆名")};
    case ClinicSetting::DefaultPassword:
        // DefaultPassword breaks out so that it shares the return after the switch, which also
        // serves any value outside the enum.
        break;
    }
    return {QStringLiteral("设置默认密码       "), QStringLiteral("设置默认密码        "), QStringLiteral("默认密码")};
}

namespace {
// Returns a reference into programValues(), so assigning through it, as runSettingCommand does,
// changes the value the rest of the program reads.
QString& programValueOf(ClinicSetting setting)
{
    ProgramValues& values = programValues();
    switch (setting) {
    case ClinicSetting::ClinicName:
        return values.ClinicName;
    case ClinicSetting::DefaultLoginName:
        return values.DefaultLoginName;
    case ClinicSetting::DefaultPassword:
        break;
    }
    return values.DefaultPassword;
}
} // namespace

void writeSetting(DataSet& query, Database& db, ClinicSetting setting, const QString& value)
{
    // The query is closed first so that it can be reopened for editing on 设置表, whatever it held
    // before. The first row by ID is the one Login and the main window read.
    query.close();
    query.openForEditing(db, QStringLiteral("select * from 设置表 order by ID"), QStringLiteral("设置表"));
    query.first();
    query.edit(); // on an empty table this starts the first row
    // A null would read back the same, but the column holds text: keep "".
    query.setValue(settingCommandTexts(setting).column, value.isNull() ? QStringLiteral("") : value);
    query.post();
}

bool runSettingCommand(QWidget* parent, ClinicSetting setting)
{
    const SettingCommandTexts texts = settingCommandTexts(setting);
    // The captions carry trailing spaces for the input box. The trimmed form is what
    // requireAdministrator gets.
    if (!requireAdministrator(parent, texts.caption.trimmed()))
        return false;
    QString& current = programValueOf(setting);
    // An empty optional means the box was cancelled, and nothing is written.
    const std::optional<QString> typed = Messages::inputText(parent, texts.caption, texts.prompt, current);
    if (!typed)
        return false;
    if (setting == ClinicSetting::DefaultPassword) {
        setDefaultPasswordOfThisComputer(*typed);
    } else {
        TDM& dm = TDM::instance();
        writeSetting(*dm.adotmp2, dm.ADOmain(), setting, *typed);
    }
    // This line is reached only after the write returned, so a write that throws leaves the
    // program value unchanged.
    current = *typed;
    return true;
}
