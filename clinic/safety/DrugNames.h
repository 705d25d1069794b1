#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The table of drug names (data/clinic/drug_names.tsv): every writing of a
// drug name that the 配伍禁忌 check and the dose check accept, and the name it
// means (栝楼根 → 天花粉, 炙草 → 甘草, 象贝 → 浙贝母). Writings are looked up
// whole: nothing is stripped or guessed, so 白附子 stays 白附子 and never
// becomes 附子.
namespace clinic {

struct DrugNameRow
{
    QString writing; // 写法
    QString name;    // 药名: the name the rules and the dose table use
    QString source;  // 出处
};

class DrugNameTable
{
public:
    DrugNameTable() = default;
    explicit DrugNameTable(const QList<DrugNameRow>& rows);

    // The 药名 a writing means: its row's name after trimming the writing's
    // blanks; a writing that is no row means itself (trimmed).
    QString nameOf(const QString& writing) const;
    // The row of a writing (trimmed), or null.
    const DrugNameRow* find(const QString& writing) const;
    const QList<DrugNameRow>& rows() const { return m_rows; }

private:
    QList<DrugNameRow> m_rows;
    QHash<QString, qsizetype> m_index; // writing -> row
};

// Reads the tab-separated source: 写法, 药名, 出处; "#" starts a comment line.
// Throws RuleFileError naming the line of a malformed row, a writing written
// twice, or a 药名 that is not a writing meaning itself.
DrugNameTable parseDrugNames(const QString& text);

// The table that comes with the program, from the source compiled in.
const DrugNameTable& builtInDrugNames();

} // namespace clinic
