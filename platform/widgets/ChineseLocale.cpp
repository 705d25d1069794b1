#include "platform/widgets/ChineseLocale.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void useChineseLocale(QApplication& app)
{
    // Qt's own dialogs (the print dialog's file chooser among them) use Qt's
    // file dialog, never a desktop's, whose code would run in this process
    // and open our database files to learn their types.
    app.setAttribute(Qt::AA_DontUseNativeDialogs);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto* translator = new QTranslator(&app);
    if (translator->load(
            chinese, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
    else
        delete translator;
}
