/*
 * Shared helpers of the fuzz targets: fail reports a broken check on standard error and aborts;
 * fieldsOf cuts an input into exactly count fields.
 */
#include "fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fail(const char* check, const QString& detail)
{
    std::fprintf(stderr, "fuzz check failed: %s\n  %s\n", check, detail.toUtf8().constData());
    std::abort();
}

QList<QString> fieldsOf(const std::uint8_t* data, std::size_t size, int count)
{
    QList<QString> fields;
    const QList<QByteArray> parts = bytesOf(data, size).split('\x1f');
    for (int i = 0; i < count; ++i)
        fields.append(i < parts.size() ? QString::fromUtf8(parts[i]) : QString());
    return fields;
}

} // namespace fuzz
