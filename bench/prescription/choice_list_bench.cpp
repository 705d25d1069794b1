// Times the choice list of an input code in a prescription window on a large
// database, key by key as a user types it:
//
//   QT_QPA_PLATFORM=offscreen choice_list_bench DB
//
// For each code, each letter is sent to the 药品名 box as a key press; the
// time runs from the key to the list repainted with its entries. The
// clinic's use counts of the last year are read once per window, off the GUI
// thread, from the moment the window shows; their time is reported on its
// own, and the keys are timed after they arrived. Prints the first entries of
// each code's list.

#include "clinic/common/ProgramValues.h"
#include "clinic/db/TDM.h"
#include "clinic/lines/DrugChoiceTable.h"
#include "clinic/lines/LinePanel.h"
#include "clinic/prescription/U_openpaper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>

namespace {

double sendKey(QWidget* box, QWidget* list, QChar letter)
{
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, letter.toUpper().unicode(), Qt::NoModifier, QString(letter));
    QCoreApplication::sendEvent(box, &press);
    list->repaint();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: choice_list_bench DB\n");
        return 2;
    }
    TDM dm(QString::fromLocal8Bit(argv[1]));
    programValues().CurrentUserName = QStringLiteral("张医生");
    QElapsedTimer counting;
    counting.start();
    TfrmOpenPaper window;
    window.resize(1366, 700);
    window.show();
    window.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    window.findChild<QAbstractButton*>("bsSkinButton8")->click();
    auto* box = window.findChild<QLineEdit*>("bsSkinDBEdit2");
    LinePanel* panel = window.linePanel();
    QWidget* list = panel->PopupMenu2;
    while (!panel->useCountsReady() && counting.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("the year's use counts, read off the GUI thread: %lld ms after the window was made\n",
        qlonglong(counting.elapsed()));

    const char* codes[] = {"dg", "hq", "bz", "gc", "cx", "fl", "ds", "ch", "bs", "sdh", "rs", "cp", "zq", "gz", "dz"};
    QList<double> times;
    for (const char* code : codes) {
        box->clear();
        for (const char* c = code; *c; ++c) {
            times << sendKey(box, list, QChar::fromLatin1(*c));
        }
        const QStringList captions = panel->choiceCaptions();
        std::printf("%-4s %3lld entries: %s\n", code, qlonglong(captions.size()),
            qPrintable(captions.mid(0, 5).join(QStringLiteral("、"))));
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "keys: %lld, median %.1f ms, max %.1f ms\n", qlonglong(times.size()), times[times.size() / 2], times.last());
    return 0;
}
