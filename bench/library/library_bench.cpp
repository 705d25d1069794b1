// How long the prescription library's windows take on a large database:
//   1. the library window opened positioned on the category with the most
//      templates, until it has been painted once;
//   2. the drug picker for 中药 filled and shown;
//   3. a template of 20 lines added to the open prescription window.
//
//   library_bench [DB_PATH] [--runs N]
// DB_PATH is copied first (the bench writes a template of its own into the
// copy). Without it a database of the same size is generated: 5 000 drugs
// (3 500 中药), 800 templates in 7 categories. Run offscreen or under Xvfb:
//   QT_QPA_PLATFORM=offscreen build/bin/library_bench demo.db

#include "clinic/catalog/U_selectzgoods.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/common/Openers.h"
#include "clinic/lines/OpenPrescription.h"
#include "clinic/common/Skins.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/library/LibraryOps.h"
#include "clinic/library/U_paper.h"
#include "clinic/prescription/U_openpaper.h"
#include "platform/data/DataSet.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds the generated database in the copy's place: 7 library categories, 10 drug categories, 5
// 000 drugs and 800 templates of 8 lines each. Drugs and templates refer to categories by the
// numbers 1 to 17 as text, not by the IDs the category inserts return.
void generate(const QString& path)
{
    Database db = createClinicDatabase(path);
    // All 12 217 inserts (7 + 10 + 5 000 + 800 + 6 400) go into one transaction, so the file is
    // committed once at the end.
    Transaction transaction(db);
    for (int c = 0; c < 7; ++c)
        db.execute(
            "insert into 类别表 (类别名称, 一级科目名) values ('药方库', ?)", {QStringLiteral("药方类%1").arg(c)});
    // Of the ten drug categories, c = 0 to 6 give seven 中药 categories and c = 7 to 9 give three 西药
    // categories.
    for (int c = 0; c < 10; ++c)
        db.execute("insert into 类别表 (类别名称, 一级科目名) values (?, ?)",
            {c < 7 ? QStringLiteral("中药") : QStringLiteral("西药"), QStringLiteral("药类%1").arg(c)});
    const QStringList names = {"甘草", "麻黄", "桂枝", "白术", "人参", "当归", "川芎", "黄芪"};
    for (int i = 0; i < 5000; ++i) {
        // Drugs 0 to 3499 are spread over 类别ID 8 to 14 and the rest over 15 to 17. For example, i
        // = 3499 gives 8 + 6 = 14, and i = 3500 gives 15 + 2 = 17.
        const int category = i < 3500 ? 8 + i % 7 : 15 + i % 3;
        db.execute(
            "insert into 药品表 (类别ID, 药品名, 品种, 规格, 单位, 卖出单价, 库存量, 输入码) values (?, ?, ?, ?, ?, ?, ?, ?)",
            {QString::number(category), names[i % names.size()] + QString::number(i), QStringLiteral("饮片"),
                QStringLiteral("10g"), QStringLiteral("克"), 0.5, 100, QStringLiteral("YP%1").arg(i)});
    }
    // 800 = 7 × 114 + 2, so 类别ID 1 and 2 get 115 templates each and the other five get 114.
    for (int t = 0; t < 800; ++t) {
        db.execute("insert into 药方主表 (类别ID, 药方名, 说明) values (?, ?, ?)",
            {QString::number(1 + t % 7), QStringLiteral("方%1").arg(t), QStringLiteral("说明")});
        // lastInsertId is read right after the master row's insert, before any line is written, so
        // the 8 lines carry this template's ID.
        const qint64 id = db.lastInsertId();
        for (int l = 0; l < 8; ++l)
            db.execute("insert into 药方从表 (药方主表ID, 药品名, 单位, 数量) values (?, ?, '克', 10)",
                {QString::number(id), names[l]});
    }
    transaction.commit();
}

// Takes its own copy to sort. With an even count it takes the upper of the two middle values. With
// the default 7 runs it takes index 3, the fourth smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Messages::setTestMode(true); // a refusal is recorded, never waits for a click
    QStringList args = app.arguments();
    int runs = 7;
    // at > 0 skips the program name and at + 1 < size requires a value after the flag. Removing
    // both means args[1] is the database path whichever side of the path --runs stands.
    if (const int at = int(args.indexOf("--runs")); at > 0 && at + 1 < args.size()) {
        runs = args[at + 1].toInt();
        args.remove(at, 2);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(kClinicDatabaseFile);
    if (args.size() > 1) {
        if (!QFile::copy(args[1], path)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(args[1]));
            return 2;
        }
    } else {
        generate(path);
    }
    // TDM is given only the bare file name, so the temporary directory is made current first, and
    // the copy is what gets opened.
    QDir::setCurrent(dir.path());
    TDM dm(kClinicDatabaseFile);
    Database& db = dm.ADOmain();

    // Rows with a 单据号 are left out, so only library templates are counted. In the generated data
    // this is category 1 or 2, which tie at 115.
    const Row biggest
        = db.query("select 类别ID, count(*) as n from 药方主表 where 单据号 is null and 类别ID is not null"
                   " group by 类别ID order by n desc limit 1")
              .firstOrEmpty();
    const QString categoryId = biggest.text("类别ID");
    // 类别ID is stored as text, so the numeric category ID is turned into text with CStr before the
    // comparison.
    const QString chinese = db.scalar("select count(*) from 药品表 a join 类别表 b on CStr(b.ID)=a.类别ID"
                                      " where b.类别名称='中药'")
                                .toString();
    std::printf("category %s: %s templates; 中药: %s drugs\n", qPrintable(categoryId), qPrintable(biggest.text("n")),
        qPrintable(chinese));

    // A template of 20 lines of its own.
    db.execute("insert into 药方主表 (类别ID, 药方名) values (?, '二十味')", {categoryId});
    const QString templateId = QString::number(db.lastInsertId());
    for (int l = 0; l < 20; ++l)
        db.execute("insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量) values (?, ?, '', '克', 10)",
            {templateId, QStringLiteral("药%1").arg(l)});

    QMdiArea area;
    area.resize(1100, 700);
    area.show();
    // The library window and the prescription window used in the runs are placed in this area. It
    // is unregistered with setMdiArea(nullptr) before the area goes out of scope.
    setMdiArea(&area);

    std::vector<double> openTimes, pickerTimes, addTimes;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        OpenRecipeLibrary(categoryId, templateId);
        QApplication::processEvents();
        // The elapsed time is taken after processEvents, so the first paint is included. Closing
        // the windows afterwards is not timed.
        openTimes.push_back(timer.nsecsElapsed() / 1e6);
        area.closeAllSubWindows();
        QApplication::processEvents();

        TFrmSelectZGoods picker;
        ApplySkin(&picker);
        double shownAt = 0;
        timer.restart();
        // The zero timer fires only once events are processed after selectDrugs has filled the
        // picker. Its time therefore covers the fill and the show. The reject closes the picker so
        // that selectDrugs can return and the run can go on.
        QTimer::singleShot(0, &picker, [&] {
            shownAt = timer.nsecsElapsed() / 1e6;
            picker.reject();
        });
        picker.selectDrugs(db, QStringLiteral("中药"));
        pickerTimes.push_back(shownAt);

        auto* paper = new TfrmOpenPaper;
        area.addSubWindow(paper);
        timer.restart();
        AddLinesToOpenPrescription(nullptr, TemplateLineFields(db, templateId));
        addTimes.push_back(timer.nsecsElapsed() / 1e6);
        // A wrong line count is reported once, on the first run, rather than on every run.
        if (paper->prescriptionLines().rowCount() != 20 && run == 0)
            std::fprintf(stderr, "added %d lines\n", paper->prescriptionLines().rowCount());
        area.closeAllSubWindows();
        QApplication::processEvents();
    }
    std::printf("library window opened on the category:  median %.1f ms\n", median(openTimes));
    std::printf("drug picker 中药 filled and shown:       median %.1f ms\n", median(pickerTimes));
    std::printf("template of 20 lines added:              median %.2f ms\n", median(addTimes));
    setMdiArea(nullptr);
    return 0;
}
