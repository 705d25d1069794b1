/*
 * Gives template lines that have no 规格 a concrete drug form from 药品表. gradeChoicesFor lists the
 * rows that share the line's name and unit, and ChooseTemplateGrades settles each drug once: the
 * preferred 规格, else the only choice, else the chooser's answer. The pick is cached by name and
 * normalised unit, and its 规格 and 单位 are copied into every line of that drug.
 */
#include "clinic/lines/TemplateGrades.h"

#include "clinic/db/ClinicSettings.h"

#include <QHash>

namespace {

QString unitKey(const QString& unit)
{
    const QString key = unit.trimmed().toLower();
    // Trimmed and lower-cased first, so " G" and "g" both become "克", while "Kg" becomes "kg".
    return key == QStringLiteral("g") ? QStringLiteral("克") : key;
}

} // namespace

bool sameUnit(const QString& a, const QString& b)
{
    return unitKey(a) == unitKey(b);
}

QList<InputCodeMatch> gradeChoicesFor(Database& db, const LineFields& line)
{
    if (!line.grade.trimmed().isEmpty())
        return {};
    const QString name = line.name.trimmed();
    // The name must match exactly after trimming; ordering by ID keeps the choices in catalogue
    // order.
    const RowSet drugs = db.query(QStringLiteral("select * from 药品表 where 药品名=? order by ID"), {name});
    QList<InputCodeMatch> choices;
    for (const Row& drug : drugs.rows) {
        if (drug.text(QStringLiteral("规格")).trimmed().isEmpty())
            return {}; // the drug is there without a 规格: the line stands as it is
        if (!sameUnit(drug.text(QStringLiteral("单位")), line.unit))
            continue;
        // The last field is the count of every row of that name, including rows skipped here for
        // another unit.
        choices << InputCodeMatch{drug.text(QStringLiteral("ID")), drug.text(QStringLiteral("药品名")),
            drug.text(QStringLiteral("规格")), drug.text(QStringLiteral("单位")),
            drug.decimal(QStringLiteral("卖出单价")), drug.decimal(QStringLiteral("库存量")),
            drug.text(QStringLiteral("输入码")), int(drugs.size())};
    }
    return choices;
}

QString preferredGrade(Database& db)
{
    return clinicSetting(db, kPreferredGradeSetting);
}

std::optional<QList<LineFields>> ChooseTemplateGrades(
    Database& db, const QList<LineFields>& lines, const GradeChooser& choose)
{
    QString preferred = preferredGrade(db);
    QHash<QString, InputCodeMatch> chosen; // by drug name and unit: one question per drug
    QList<LineFields> result;
    for (LineFields line : lines) {
        // The 0x1f character keeps name and unit apart in the key; unitKey lets "g" and "克" lines
        // share one choice.
        const QString key = line.name.trimmed() + QChar(0x1f) + unitKey(line.unit);
        if (!chosen.contains(key)) {
            const QList<InputCodeMatch> choices = gradeChoicesFor(db, line);
            if (choices.isEmpty()) {
                // A line without choices passes unchanged and is not cached, so a later line of
                // the same drug queries again.
                result << line;
                continue;
            }
            std::optional<int> pick;
            // The preferred 规格 outranks the single-choice rule; the first match in ID order wins.
            for (int i = 0; i < choices.size() && !pick; ++i)
                if (!preferred.isEmpty() && choices[i].grade.trimmed() == preferred)
                    pick = i;
            if (!pick && choices.size() == 1)
                pick = 0;
            if (!pick) {
                pick = choose(line, choices);
                preferred = preferredGrade(db); // the question may have set it
            }
            // No answer, or an index outside the list, ends the whole run and discards the lines
            // already settled.
            if (!pick || *pick < 0 || *pick >= choices.size())
                return std::nullopt;
            chosen.insert(key, choices[*pick]);
        }
        const InputCodeMatch& form = chosen[key];
        line.grade = form.grade;
        line.unit = form.unit;
        result << line;
    }
    return result;
}
