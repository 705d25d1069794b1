/*
 * Parses the demo lists compiled in as Qt resources into a DemoData value. readSections splits a
 * resource into trimmed lines grouped under [section] headings. LoadDemoData then reads each
 * section's lines with a layout per file: space-separated columns for the drug and formula lists,
 * and whole lines or word lists for the record texts. An unreadable resource, a line before any
 * heading, a wrong column count, an unparsable number, or an unknown or empty text section raises
 * std::runtime_error through malformed. The caller therefore gets either complete data or an
 * exception.
 */
#include "clinic/admin/DemoData.h"

#include <QFile>
#include <QMap>
#include <stdexcept>

namespace {

// The lines of a list under their [section] headings; '#' starts a comment line.
QList<std::pair<QString, QStringList>> readSections(const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("缺少演示数据：" + resource).toStdString());
    QList<std::pair<QString, QStringList>> sections;
    // Splitting on '\n' alone leaves the '\r' of a CRLF file at each line end; trimmed() below
    // removes it along with surrounding spaces.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A heading starts a new entry with an empty line list. sections is a list, not a map, so
        // a repeated heading name makes a second entry rather than merging.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections.append({line.mid(1, line.size() - 2), {}});
            continue;
        }
        // Lines that come before the first heading have no section to join.
        if (sections.isEmpty())
            throw std::runtime_error(("演示数据缺少节名：" + resource).toStdString());
        sections.last().second.append(line);
    }
    return sections;
}

// [[noreturn]] lets callers use this in place of a throw, with no path continuing after it.
[[noreturn]] void malformed(const QString& resource, const QString& line)
{
    throw std::runtime_error(QStringLiteral("演示数据格式错误（%1）：%2").arg(resource, line).toStdString());
}

QStringList words(const QString& line)
{
    // SkipEmptyParts makes a run of spaces act as one separator, so columns may be aligned with
    // extra spaces.
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

DemoData LoadDemoData()
{
    DemoData data;

    const QString herbsFile = QStringLiteral(":/demo/chinese_drugs.txt");
    for (const auto& [category, lines] : readSections(herbsFile)) {
        for (const QString& line : lines) {
            const QStringList w = words(line);
            bool ok = false;
            const double price = w.value(1).toDouble(&ok);
            if (w.size() != 2 || !ok)
                malformed(herbsFile, line);
            data.herbs.append({category, w[0], price});
        }
    }

    const QString westernFile = QStringLiteral(":/demo/western_drugs.txt");
    for (const auto& [category, lines] : readSections(westernFile)) {
        for (const QString& line : lines) {
            const QStringList w = words(line);
            bool ok = false;
            // Western lines have four columns: name, comma-separated grades, unit and price; e.g.
            // "X 0.25g,0.5g 盒 12.5" gives grades [0.25g, 0.5g] and price 12.5.
            const double price = w.value(3).toDouble(&ok);
            if (w.size() != 4 || !ok)
                malformed(westernFile, line);
            data.westernDrugs.append({category, w[0], w[1].split(QLatin1Char(',')), w[2], price});
        }
    }

    const QString formulasFile = QStringLiteral(":/demo/formulas.txt");
    for (const auto& [category, lines] : readSections(formulasFile)) {
        for (const QString& line : lines) {
            const QStringList w = words(line);
            if (w.size() < 2)
                malformed(formulasFile, line);
            DemoFormula formula{category, w[0], {}};
            // Every word after the formula name is one drug:grams pair; e.g. "name a:9 b:4.5"
            // gives items a 9 and b 4.5.
            for (qsizetype i = 1; i < w.size(); ++i) {
                const QStringList parts = w[i].split(QLatin1Char(':'));
                bool ok = false;
                const double grams = parts.value(1).toDouble(&ok);
                // The size check also rejects a pair that has a second colon.
                if (parts.size() != 2 || !ok)
                    malformed(formulasFile, line);
                formula.items.append({parts[0], grams});
            }
            data.formulas.append(formula);
        }
    }

    const QString textsFile = QStringLiteral(":/demo/records.txt");
    // Only these section names are accepted; any other heading is reported as malformed.
    QMap<QString, QStringList*> targets{
        {QStringLiteral("姓"), &data.texts.surnames},
        {QStringLiteral("名"), &data.texts.givenNames},
        {QStringLiteral("主诉"), &data.texts.complaints},
        {QStringLiteral("诊断"), &data.texts.diagnoses},
        {QStringLiteral("处理意见"), &data.texts.treatments},
        {QStringLiteral("药物过敏史"), &data.texts.allergies},
        {QStringLiteral("医嘱"), &data.texts.advice},
        {QStringLiteral("用法用量"), &data.texts.usage},
        {QStringLiteral("医师"), &data.texts.doctors},
    };
    for (const auto& [section, lines] : readSections(textsFile)) {
        // value() returns a null pointer for an unknown name.
        QStringList* target = targets.value(section);
        if (!target)
            malformed(textsFile, section);
        // Name lists are written several to a line; the other sections one item a line.
        const bool wordList
            = section == QStringLiteral("姓") || section == QStringLiteral("名") || section == QStringLiteral("医师");
        for (const QString& line : lines)
            *target += wordList ? words(line) : QStringList{line};
    }
    // Every text list must end up non-empty, since FillDemoDatabase draws items from each of them.
    for (auto it = targets.cbegin(); it != targets.cend(); ++it)
        if ((*it)->isEmpty())
            malformed(textsFile, it.key());
    // A record's complaint and diagnosis are taken at the same position.
    if (data.texts.complaints.size() != data.texts.diagnoses.size())
        malformed(textsFile, QStringLiteral("主诉与诊断的条数不同"));
    return data;
}
