// Shows one query window on a clinic database, dressed in the default skin,
// runs its query and grabs it (screenshots under Xvfb):
//
//   query_screens DB drugs|templates|history|usage|records OUT.png [名称=值 ...] [--lines]
//
// The window stays on the screen for two more seconds after the grab (for
// `import -window root`). --lines shows the history window's 药方项 page.
// The query is started by clicking "执行查询" twice, the second time after
// the first result is on screen (the window's connection is then open, as
// for every query but the first); for each it prints how long until the
// rows were painted and whether the busy bar showed.

#include "clinic/queries/QueryController.h"
#include "platform/data/QueryRunner.h"
#include "clinic/common/Skins.h"
#include "clinic/db/TDM.h"
#include "clinic/queries/U_Query001.h"
#include "clinic/queries/U_goodsQuery.h"
#include "clinic/queries/U_illQuery.h"
#include "clinic/queries/U_paperOld.h"
#include "clinic/queries/U_paperQuery.h"
#include "platform/widgets/CriteriaTable.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Notes the first paint of a widget after arm() and whether another widget
// was shown since then.
class Watch : public QObject
{
public:
    Watch(QWidget* painted, QWidget* busy)
        : m_painted(painted)
        , m_busy(busy)
    {
        painted->installEventFilter(this);
        busy->installEventFilter(this);
    }
    void arm()
    {
        m_paintedMs = -1;
        m_busyShown = false;
        m_waiting = false;
        m_timer.start();
    }
    // The next paint counts (the rows have arrived).
    void awaitPaint(qint64 finishedMs)
    {
        m_finishedMs = finishedMs;
        m_waiting = true;
        m_painted->update();
    }
    qint64 finishedMs() const { return m_finishedMs; }
    qint64 paintedMs() const { return m_paintedMs; }
    bool busyShown() const { return m_busyShown; }
    qint64 elapsed() const { return m_timer.elapsed(); }
    std::function<void()> onPainted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_busy && event->type() == QEvent::Show)
            m_busyShown = true;
        if (watched == m_painted && event->type() == QEvent::Paint && m_waiting) {
            m_waiting = false;
            m_paintedMs = m_timer.elapsed();
            if (onPainted)
                QTimer::singleShot(0, onPainted);
        }
        return false;
    }

private:
    QWidget* m_painted;
    QWidget* m_busy;
    QElapsedTimer m_timer;
    qint64 m_finishedMs = -1;
    qint64 m_paintedMs = -1;
    bool m_busyShown = false;
    bool m_waiting = false;
};

} // namespace

int main(int argc, char* argv[])
{
    PrepareMemoryForQueryResults();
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
    auto* runButton = window->findChild<QAbstractButton*>("bsSkinButton1");
    Watch watch(controller->grid()->viewport(), window->findChild<QProgressBar*>("queryBusyBar"));
    int runs = 0;
    QObject::connect(controller, &QueryController::queryFinished, [&](bool) { watch.awaitPaint(watch.elapsed()); });
    auto click = [&] {
        ++runs;
        watch.arm();
        runButton->click();
    };
    watch.onPainted = [&] {
        std::printf("run %d: %d rows, finished after %lld ms, painted after %lld ms, busy bar %s\n", runs,
            controller->result().rowCount(), watch.finishedMs(), watch.paintedMs(),
            watch.busyShown() ? "shown" : "not shown");
        std::fflush(stdout);
        if (runs < 2) {
            QTimer::singleShot(300, click);
            return;
        }
        if (args.contains("--lines"))
            window->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
        QTimer::singleShot(500, [&] {
            window->grab().save(out);
            for (const Messages::Shown& shown : Messages::shown())
                std::fprintf(stderr, "message: %s\n", qPrintable(shown.text));
            QTimer::singleShot(2000, &app, &QApplication::quit);
        });
    };
    QTimer::singleShot(300, click);
    return app.exec();
}
