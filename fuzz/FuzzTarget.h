#pragma once

// A fuzz target is one function, LLVMFuzzerTestOneInput, that takes any
// bytes and must neither crash nor break one of its checks. Built with clang
// it is linked with libFuzzer (scripts/fuzz.sh); built with the ordinary
// compiler it is linked with ReplayMain.cpp, which feeds it the committed
// corpus in the test suite.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// Reports a broken check with the input's own text and aborts, so that
// libFuzzer keeps the input as a crash and the replay test fails.
[[noreturn]] void fail(const char* check, const QString& detail);

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Splits an input into fields at the byte 0x1F (unit separator), so that one
// input can fill several criteria; missing fields are empty.
QList<QString> fieldsOf(const std::uint8_t* data, std::size_t size, int count);

} // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                                                                  \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::fuzz::fail(#condition, (detail));                                                                        \
    } while (false)
