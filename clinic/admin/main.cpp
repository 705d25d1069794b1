#include "clinic/admin/AdminCommands.h"
#include "clinic/admin/PrintPdfCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Writing a PDF needs fonts, hence a GUI application; it draws on no
    // screen, so the offscreen platform serves where no display is set.
    if (argc > 1 && qstrcmp(argv[1], "print-pdf") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return runPrintPdf(app.arguments().mid(1), out, err);
    }
    QCoreApplication app(argc, argv);
    return runAdminCommand(app.arguments().mid(1), in, out, err);
}
