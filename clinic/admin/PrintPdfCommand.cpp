#include "clinic/admin/PrintPdfCommand.h"

#include "clinic/common/PrivateFiles.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/printing/PrintLayout.h"
#include "clinic/printing/SavedPrintout.h"
#include "platform/db/DatabaseError.h"
#include "platform/report/ReportPainter.h"

int runPrintPdf(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 4) {
        err << "用法：mazurel-admin print-pdf DB ID OUT.pdf\n";
        return 2;
    }
    const QString& databasePath = args[1];
    const QString& prescriptionId = args[2];
    const QString& pdfPath = args[3];
    // The database is read only when it is a clinic file; the PDF goes only
    // to a regular file's name (a folder, a device, a FIFO, a link to one is
    // refused), and never over a database.
    for (const QString& notUsable :
        {notAClinicFileText(databasePath), notAFileText(pdfPath, QStringLiteral("可以写入的文件"))})
        if (!notUsable.isEmpty()) {
            err << notUsable << '\n';
            return 1;
        }
    switch (inspectClinicFile(pdfPath).kind) {
    case ClinicFileKind::Missing:
    case ClinicFileKind::Empty:
    case ClinicFileKind::NotADatabase:
        break;
    default:
        err << pdfPath << " 是数据库文件，不会写成 PDF。\n";
        return 1;
    }
    // Nor over the engine's files beside a database, or its lock.
    for (const char* suffix : {"-wal", "-shm", "-journal", ".lock"})
        if (pdfPath.endsWith(QLatin1String(suffix)) && nameTaken(pdfPath.chopped(qstrlen(suffix)))) {
            err << pdfPath << " 是数据库旁的文件，不会写成 PDF。\n";
            return 1;
        }
    SavedPrintout printout;
    QString clinicName;
    QString error;
    try {
        Database db = Database::openReadOnly(databasePath);
        if (!readSavedPrintout(db, prescriptionId, &printout, &error)) {
            err << error << '\n';
            return 1;
        }
        clinicName = readClinicName(db);
    } catch (const DatabaseError& e) {
        err << e.message() << '\n';
        return 1;
    }
    if (reportChineseFamily().isEmpty())
        err << "警告：没有找到中文字体，汉字会显示为方框。\n";
    const QList<ReportPage> sheets = ComposePrintout(printout.header, printout.lines, clinicName, reportTextWidth());
    if (!writeReportPdf(sheets, pdfPath, printout.header.documentNumber, &error)) {
        err << error << '\n';
        return 1;
    }
    out << "已写入：" << pdfPath << '\n';
    return 0;
}
