/*
 * Runs four read-only safety checks from the command line. Each checks its argument count, giving
 * status 2 with the shared usage text. Then, inside reportingFailures with err, it opens the
 * clinic location read-only, loads what its check needs and prints one line per finding.
 * --pregnant is taken out of the arguments before they are counted. Findings never change the
 * status, since each lambda returns 0.
 */
#include "clinic/admin/SafetyCommands.h"

#include "clinic/admin/AdminCommands.h"
#include "clinic/db/ClinicSchema.h"

#include "clinic/library/LineText.h"
#include "clinic/safety/SafetyCheck.h"
#include "clinic/safety/TemplateCheck.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <stdexcept>

namespace {

// One usage text for all four commands, printed whole whichever command was miscalled.
const char* const kSafetyUsage
    = "用法：\n"
      "  mazurel-admin check-templates DB [--pregnant]\n"
      "  mazurel-admin check-doses DB\n"
      "  mazurel-admin check-lines DB [--pregnant] [FILE]\n"
      "  mazurel-admin check-names DB\n";

// The clinic file or server to check, read only; a location that is no
// clinic file (a folder, a device, a FIFO, an empty, text or foreign file)
// is refused before anything is opened.
Database openClinicReadOnly(const QString& location)
{
    // The refusal is thrown as a DatabaseError so it reaches err by the same path as a failed
    // open.
    const QString problem = notAClinicFileText(location);
    if (!problem.isEmpty())
        throw DatabaseError(problem);
    return Database::openReadOnly(location);
}

// The arguments without the flag, and whether it was given.
bool takeFlag(QStringList& args, const QString& flag)
{
    // Removes every copy, so the flag may stand anywhere and repeat: check-lines --pregnant DB
    // leaves the command name and DB.
    return args.removeAll(flag) > 0;
}

// Tabs and line breaks inside a field become spaces, so each finding stays on one line with its
// columns in place; the list is taken by value, so the caller's is untouched.
QString tabSeparated(QStringList fields)
{
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n]"));
    for (QString& field : fields)
        field.replace(breaks, QStringLiteral(" "));
    return fields.join(QLatin1Char('\t'));
}

// The kind column of a dose finding.
QString doseKind(const clinic::DoseFinding& finding)
{
    // With no oral range the kind says external use only or no oral dose listed; with one, it is
    // 超量 when over and otherwise 毒性药品.
    if (!finding.limit.hasOralRange())
        return finding.limit.externalOnly ? QStringLiteral("只供外用") : QStringLiteral("未列内服用量");
    return finding.over ? QStringLiteral("超量") : QStringLiteral("毒性药品");
}

} // namespace

int runCheckTemplates(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    // A copy, since takeFlag removes from the list it is given.
    QStringList args = arguments;
    const bool pregnant = takeFlag(args, QStringLiteral("--pregnant"));
    if (args.size() != 2) {
        err << kSafetyUsage;
        return 2;
    }
    return reportingFailures(err, [&] {
        // The rules come from the file without the missing ones being
        // written to it (readIncompatibilityRules).
        Database db = openClinicReadOnly(args[1]);
        const QList<clinic::IncompatibilityRule> rules = clinic::readIncompatibilityRules(db);
        for (const clinic::TemplateConflict& conflict :
            clinic::checkLibraryTemplates(db, rules, clinic::loadDrugNames(db), pregnant))
            out << clinic::templateConflictLine(conflict) << '\n';
        return 0;
    });
}

int runCheckDoses(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 2) {
        err << kSafetyUsage;
        return 2;
    }
    return reportingFailures(err, [&] {
        Database db = openClinicReadOnly(args[1]);
        for (const clinic::TemplateDoseFinding& found :
            clinic::checkLibraryTemplateDoses(db, clinic::loadDoseLimits(db), clinic::loadDrugNames(db)))
            out << clinic::templateDoseLine(found) << '\n';
        return 0;
    });
}

int runCheckLines(const QStringList& arguments, QTextStream& in, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    const bool pregnant = takeFlag(args, QStringLiteral("--pregnant"));
    if (args.size() != 2 && args.size() != 3) {
        err << kSafetyUsage;
        return 2;
    }
    // Declared outside the lambda so the file stays open while input points at it; input stays on
    // the standard input when no FILE is given.
    QFile file;
    QTextStream fileStream;
    QTextStream* input = &in;
    if (args.size() == 3) {
        file.setFileName(args[2]);
        // The file is opened before the database, so an unreadable FILE ends with status 1 and no
        // connection made.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            err << "无法读取文件：" << args[2] << '\n';
            return 1;
        }
        fileStream.setDevice(&file);
        input = &fileStream;
    }
    return reportingFailures(err, [&] {
        Database db = openClinicReadOnly(args[1]);
        const QList<clinic::IncompatibilityRule> rules = clinic::readIncompatibilityRules(db);
        const QList<clinic::DoseLimit> limits = clinic::loadDoseLimits(db);
        const clinic::DrugNameTable names = clinic::loadDrugNames(db);
        // --pregnant gives the patient 女; otherwise the patient string is empty.
        const clinic::PatientForCheck patient{pregnant ? QStringLiteral("女") : QString()};
        QString text;
        // Counts every input line from 1, blank ones included, so a finding's first column is its
        // line in the input.
        int number = 0;
        while (input->readLineInto(&text)) {
            ++number;
            const QString at = QString::number(number);
            // One prescription a line: its items are those of a line text.
            QList<clinic::DoseLine> lines;
            for (const LineTextItem& item : ParseLineText(text)) {
                // An item that does not read is printed as 无法读取 with its trimmed source and left
                // out; the rest of that line is still checked.
                if (!item.fault.isEmpty()) {
                    out << tabSeparated({at, QStringLiteral("无法读取"), item.source.trimmed(), QString(), item.fault})
                        << '\n';
                    continue;
                }
                lines << clinic::DoseLine{item.name, *Decimal4::parse(item.quantity), item.unit, item.grade};
            }
            const clinic::SafetyReport report = clinic::CheckPrescriptionSafety(lines, patient, rules, limits, names);
            // Conflicts come first, then pregnancy cautions; a rule with one drug (nameB empty)
            // shows that drug alone, two show A、B, and the dose column stays empty.
            for (const QList<clinic::IncompatibilityConflict>* list :
                {&report.incompatibilities.conflicts, &report.incompatibilities.pregnancyCautions})
                for (const clinic::IncompatibilityConflict& c : *list)
                    out << tabSeparated({at, c.group,
                               c.nameB.isEmpty() ? c.nameA : c.nameA + QStringLiteral("、") + c.nameB, QString(),
                               clinic::conflictRuleText(c)})
                        << '\n';
            // A summed finding shows its total in grams, others the quantity and unit as written.
            for (const clinic::DoseFinding& f : report.doses.findings)
                out << tabSeparated({at, doseKind(f), f.nameAsWritten,
                           f.summed ? QStringLiteral("合计%1克").arg(f.quantity.toString())
                                    : f.quantity.toString() + f.unit,
                           clinic::doseFindingText(f)})
                    << '\n';
            for (const clinic::UncheckedDose& u : report.doses.unchecked)
                out << tabSeparated({at, QStringLiteral("无法核对"), u.nameAsWritten, u.quantity.toString() + u.unit,
                           u.reason})
                    << '\n';
        }
        return 0;
    });
}

int runCheckNames(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 2) {
        err << kSafetyUsage;
        return 2;
    }
    return reportingFailures(err, [&] {
        Database db = openClinicReadOnly(args[1]);
        const QList<clinic::UnknownWriting> unknown = clinic::findUnknownWritings(db);
        for (const clinic::UnknownWriting& u : unknown)
            out << tabSeparated({u.writing, u.mightMean.join(QStringLiteral("、")), u.where}) << '\n';
        // The count goes to err so that out holds only the rows.
        err << "共 " << unknown.size() << " 个写法不在药名对照中，也未在本院药名中对照。\n";
        return 0;
    });
}
