// Shows the prescription library window or one of the two pickers on a
// small sample database, dressed in the default skin, for looking at it
// (screenshots under Xvfb):
//
//   library_screens paper|lines|drugs|recipes OUT.png
//
// "lines" shows the library window on its page "药方项". The window is
// grabbed into OUT.png after it has been laid out and stays on the screen
// for two more seconds (for `import -window root`).

#include "ScreenDriver.h"
#include "clinic/app/ClinicProgram.h"
#include "clinic/catalog/U_selectzgoods.h"
#include "clinic/common/Skins.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/library/U_paper.h"
#include "clinic/library/U_selectpaper.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Uses fixed IDs: categories 1 to 3 are library categories, 4 and 5 are 中药 and 6 and 7 are 西药.
// Only template 10 has rows in 药方从表. Template 12 carries its recipe as text in 说明2, with the items
// separated by "|".
void fillSample(Database& db)
{
    db.execScript(
        "insert into 类别表 (ID, 类别名称, 一级科目名) values"
        " (1, '药方库', '经方'), (2, '药方库', '时方'), (3, '药方库', '验方'),"
        " (4, '中药', '解表药'), (5, '中药', '补虚药'), (6, '西药', '抗生素'), (7, '西药', '维生素');"
        "insert into 药方主表 (ID, 类别ID, 药方名, 说明, 说明2) values"
        " (10, '1', '桂枝汤', '解肌发表，调和营卫。治外感风寒表虚证。', ''),"
        " (11, '1', '麻黄汤', '发汗解表，宣肺平喘。', ''),"
        " (12, '1', '小柴胡汤', '和解少阳。', '柴胡24克|黄芩9克|人参9克|甘草(炙)9克|半夏9克|生姜9克|大枣4枚'),"
        " (13, '2', '二陈汤', '燥湿化痰，理气和中。', ''),"
        " (14, '2', '四君子汤', '益气健脾。', ''),"
        " (15, '3', '玉屏风散', '益气固表止汗。', '');"
        "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量, 备注) values"
        " ('10', '桂枝', '', '克', 9, ''), ('10', '芍药', '', '克', 9, ''), ('10', '甘草', '炙', '克', 6, ''),"
        " ('10', '生姜', '', '克', 9, '切片'), ('10', '大枣', '', '枚', 3, '擘');"
        "insert into 药品表 (类别ID, 药品名, 品种, 规格, 单位, 卖出单价, 库存量, 输入码) values"
        " ('4', '麻黄', '草质茎', '10g', '克', 0.3, 1250, 'MH'), ('4', '桂枝', '嫩枝', '10g', '克', 0.2, 860, 'GZ'),"
        " ('4', '紫苏叶', '叶', '10g', '克', 0.15, 430, 'ZSY'), ('4', '生姜', '根茎', '10g', '克', 0.06, 2000, 'SJ'),"
        " ('5', '人参', '根', '5g', '克', 12, 30, 'RS'), ('5', '黄芪', '根', '10g', '克', 0.4, 900, 'HQ'),"
        " ('5', '白术', '根茎', '10g', '克', 0.3, 700, 'BZ'), ('5', '甘草', '根', '炙', '克', 0.1, 1500, 'GC'),"
        " ('6', '阿莫西林胶囊', '胶囊', '0.25g×24粒', '盒', 15.8, 36, 'AMXLJN');");
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    loadQtTranslations(app);
    const auto args = readScreenArguments(app, "library_screens paper|lines|drugs|recipes OUT.png");
    if (!args)
        return 2;
    const QString which = args->which;
    const QString out = args->out;

    SampleClinicFolder folder(fillSample);
    TDM dm(kClinicDatabaseFile);

    if (which == "paper" || which == "lines") {
        Tfrmpaper window;
        ApplySkin(&window);
        window.show();
        if (which == "lines")
            window.findChild<QTabWidget*>("PageControl2")->setCurrentIndex(1);
        return grabWhenShown(app, &window, out);
    }

    // The three timers are queued before select() runs, so they fire while the picker is on the
    // screen. At 300 ms the boxes are ticked, at 800 ms the picker is grabbed into OUT.png, and at
    // 2800 ms it is rejected. This leaves two seconds between the grab and the close.
    auto showPicker = [&](CheckTreePicker& picker, auto select) {
        ApplySkin(&picker);
        QTimer::singleShot(300, [&] {
            QTreeWidget* tree = picker.tree();
            // The first top-level item is always ticked. The first child of the second item is
            // ticked only when a second top-level item exists, so the shot shows a whole group and
            // a single entry checked.
            tree->topLevelItem(0)->setCheckState(0, Qt::Checked);
            if (tree->topLevelItemCount() > 1)
                tree->topLevelItem(1)->child(0)->setCheckState(0, Qt::Checked);
        });
        QTimer::singleShot(800, [&] { picker.grab().save(out); });
        QTimer::singleShot(2800, &picker, &QDialog::reject);
        select();
    };
    if (which == "drugs") {
        TFrmSelectZGoods picker;
        showPicker(picker, [&] { picker.selectDrugs(dm.ADOmain(), QStringLiteral("中药")); });
    } else {
        TFrmSelectPaper picker;
        showPicker(picker, [&] { picker.selectTemplates(dm.ADOmain(), QStringLiteral("药方库")); });
    }
    // Returns 0 whether or not the grab at 800 ms managed to save OUT.png.
    return 0;
}
