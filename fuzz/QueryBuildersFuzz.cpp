// The five searches on any criteria: whatever is typed into the text rows,
// each built statement prepares against the clinic schema as exactly one
// statement and the typed texts stay inside its literals. Number and date
// rows are spliced as typed once they pass the check, so the check itself is
// fuzzed too: any criteria that PrepareQuery lets through must give one
// statement that prepares.
#include "clinic/queries/QueryBuilders.h"
#include "fuzz/BuiltStatement.h"
#include "fuzz/FuzzTarget.h"

namespace {

constexpr int kFields = 16; // the most rows of a search

// The criteria of a search: text rows from `texts`, the others from `fixed`.
QueryCriteria criteriaOf(const QueryKind& kind, const QStringList& texts, const QStringList& fixed)
{
    QueryCriteria c;
    for (int i = 0; i < kind.rows.size(); ++i) {
        const bool typed = kind.rows[i].kind == CriterionKind::Text || kind.rows[i].kind == CriterionKind::Choice;
        c.insert(kind.rows[i].label, typed ? texts.value(i) : fixed.value(i));
    }
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList fields = fuzz::fieldsOf(data, size, kFields);
    for (const QueryKind* kind : AllQueryKinds()) {
        // Everything as typed, through the check.
        const PreparedQuery prepared = PrepareQuery(*kind, criteriaOf(*kind, fields, fields));
        if (prepared.message.isEmpty())
            fuzz::checkPreparesAsOneStatement(prepared.sql);

        // The texts against stand-ins, with the number and date rows that
        // pass the check kept as they are and the others left blank.
        QStringList fixed;
        for (int i = 0; i < kind->rows.size(); ++i) {
            QueryCriteria one;
            one.insert(kind->rows[i].label, fields.value(i));
            QueryKind single{kind->name, {kind->rows[i]}, kind->build};
            fixed << (CheckQueryCriteria(single, one).isEmpty() ? fields.value(i) : QString());
        }
        fuzz::checkBuilder(
            fields, [&](const QStringList& texts) { return kind->build(criteriaOf(*kind, texts, fixed)); });
    }
    return 0;
}
