// Shows the medical record window or the print preview of a 20-line
// prescription on a small sample database, for looking at them (screenshots
// under Xvfb), or renders the printed sheet itself:
//
//   printing_screens record|related|preview|sheet OUT.png
//
// "record" shows a saved record, "related" the same record on its page
// 相关处方, "preview" the print preview window (at the size it opens at),
// "sheet" the printed page at 150 dpi. Windows are grabbed into OUT.png once laid out and stay on the
// screen for two more seconds (for `import -window root`).

#include "ScreenDriver.h"
#include "clinic/app/ClinicProgram.h"
#include "clinic/common/Skins.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/printing/PrintLayout.h"
#include "clinic/printing/SavedPrintout.h"
#include "clinic/records/U_ill.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTabWidget>
#include <memory>

namespace {

void fillSample(Database& db)
{
    db.execScript(
        "update 设置表 set 诊所名称='仁心堂中医诊所';"
        "insert into 病历表 (ID, 病历编号, 姓名, 性别, 年龄, 联系方式, 身份证号, 首诊日期, 药物过敏史, 主诉, 病史)"
        " values (1, 'T20261212100512', '王小明', '男', '45岁', '13800001234', '110101198001011234',"
        " '2026-12-12 10:05:12', '青霉素过敏', '乏力、食少便溏两月余', '慢性胃炎五年');"
        "insert into 药方主表 (ID, 单据号, 病历ID, 姓名, 性别, 年龄, 日期, 医师, 医嘱, 用法用量, 剂数, 挂号费, 其它费, 处方金额, 处方总金额)"
        " values (1, 'C20261212103000', 1, '王小明', '男', '45岁', '2026-12-12 10:30', '李医生', '忌生冷辛辣，避风寒',"
        " '水煎服，每日一剂，早晚分服', 7, 5, 0, 48.6, 345.2),"
        " (2, 'C20261219093000', 1, '王小明', '男', '45岁', '2026-12-19 09:30', '李医生', '', '', 7, 5, 0, 40, 285);"
        "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量) values"
        " ('1','黄芪','','g',30),('1','党参','','g',15),('1','白术','炒','g',12),('1','茯苓','','g',15),"
        " ('1','当归','','g',10),('1','川芎','','g',6),('1','白芍','','g',12),('1','熟地黄','','g',15),"
        " ('1','炙甘草','','g',6),('1','陈皮','','g',9),('1','半夏','法','g',9),('1','木香','','g',6),"
        " ('1','砂仁','后下','g',6),('1','蜜炙麻黄饮片','','g',12.5),('1','酸枣仁','','克',20),('1','远志','制','G',6),"
        " ('1','大枣','','枚',5),('1','生姜','','片',3),('1','阿莫西林胶囊','0.25g×24粒','盒',2),"
        " ('1','维生素C片','100mg','瓶',1);");
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    loadQtTranslations(app);
    const auto args = readScreenArguments(app, "printing_screens record|related|preview|sheet OUT.png");
    if (!args)
        return 2;
    const QString which = args->which;
    const QString out = args->out;

    SampleClinicFolder folder(fillSample);
    TDM dm(kClinicDatabaseFile);
    SavedPrintout printout;
    QString error;
    readSavedPrintout(dm.ADOmain(), QStringLiteral("1"), &printout, &error);
    const QList<ReportPage> sheets
        = ComposePrintout(printout.header, printout.lines, readClinicName(dm.ADOmain()), reportTextWidth());
    if (which == "sheet")
        return renderReportPage(sheets.first(), 150).save(out) ? 0 : 1;

    std::unique_ptr<QWidget> window;
    QPrinter printer(QPrinter::HighResolution);
    if (which == "preview") {
        // As a 1366×768 screen shows it, in the skin.
        window.reset(makeReportPreview(printer, sheets, kPrintPreviewCaption, nullptr));
        ApplySkin(window.get());
    } else {
        auto* record = new Tfrmill;
        window.reset(record);
        record->prepare(QStringLiteral("1"));
        if (which == "related")
            record->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        ApplySkin(window.get());
    }
    window->show();
    return grabWhenShown(app, window.get(), out, 1200);
}
