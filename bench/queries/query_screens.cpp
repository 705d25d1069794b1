// Shows one query window on a clinic database, dressed in the default skin,
// runs its query and grabs it (screenshots under Xvfb):
//
//   query_screens DB drugs|templates|history|usage|records OUT.png [名称=值 ...] [--lines]
//
// The window stays on the screen for two more seconds after the grab (for
// `import -window root`). --lines shows the history window's 药方项 page.

#include "clinic/common/QueryController.h"
#include "clinic/common/Skins.h"
#include "clinic/db/TDM.h"
#include "clinic/queries/U_Query001.h"
#include "clinic/queries/U_goodsQuery.h"
#include "clinic/queries/U_illQuery.h"
#include "clinic/queries/U_paperOld.h"
#include "clinic/queries/U_paperQuery.h"
#include "platform/widgets/CriteriaTable.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QFileInfo>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(
            stderr, "usage: query_screens DB drugs|templates|history|usage|records OUT.png [名称=值 ...] [--lines]\n");
        return 2;
    }
    Messages::setTestMode(true);
    TDM dm(QFileInfo(args[1]).absoluteFilePath());
    const QString kind = args[2];
    const QString out = QFileInfo(args[3]).absoluteFilePath();
    std::unique_ptr<QWidget> window;
    if (kind == "drugs")
        window = std::make_unique<TfrmgoodsQuery>();
    else if (kind == "templates")
        window = std::make_unique<TfrmpaperQuery>();
    else if (kind == "history")
        window = std::make_unique<TfrmpaperOld>();
    else if (kind == "usage")
        window = std::make_unique<TfrmQuery001>();
    else if (kind == "records")
        window = std::make_unique<TfrmillQuery>();
    else
        return 2;
    auto* controller = window->findChild<QueryController*>();
    for (const QString& arg : args.mid(4)) {
        const qsizetype eq = arg.indexOf('=');
        if (eq > 0)
            controller->criteria()->setValueText(arg.left(eq), arg.mid(eq + 1));
    }
    ApplySkin(window.get());
    window->resize(1180, 600);
    window->show();
    controller->run();
    if (args.contains("--lines"))
        window->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    QTimer::singleShot(800, [&] {
        window->grab().save(out);
        for (const Messages::Shown& shown : Messages::shown())
            std::fprintf(stderr, "message: %s\n", qPrintable(shown.text));
        QTimer::singleShot(2000, &app, &QApplication::quit);
    });
    return app.exec();
}
