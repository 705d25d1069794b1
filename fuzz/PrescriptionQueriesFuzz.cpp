// The statements the prescription windows build from typed texts: the stock
// match of a line (药品名, 规格, 单位) and the input-code lookup. Each must
// prepare as one statement with the texts inside its literals.
#include "clinic/prescription/LineOps.h"
#include "clinic/lines/DrugLookup.h"
#include "fuzz/BuiltStatement.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList fields = fuzz::fieldsOf(data, size, 3);
    fuzz::checkBuilder(fields, [](const QStringList& t) {
        PrescriptionLine line;
        line.name = t[0];
        line.grade = t[1];
        line.unit = t[2];
        return BuildStockMatchQuery(line);
    });
    fuzz::checkBuilder({fields[0]}, [](const QStringList& t) { return BuildInputCodeQuery(inputCodeOfTyped(t[0])); });
    return 0;
}
