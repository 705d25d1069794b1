#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Text files of the programs are GBK (the Chinese Windows code page) or
// UTF-8, with or without a byte-order mark. Reading decides by the bytes:
// a UTF-8 mark or valid UTF-8 is read as UTF-8, anything else as GBK.
QString decodeGbkOrUtf8(const QByteArray& bytes);
QByteArray encodeGbk(const QString& text);

// Where a file that must be read exactly is neither clean UTF-8 nor clean
// GBK: the first byte that does not decode, as its line (from 1), its place
// in that line (from 1) and its value, in the encoding that read furthest
// into the file (the one the file was most likely written in).
struct TextDecodeProblem
{
    int line = 0;
    int byteInLine = 0;
    unsigned char byte = 0;
    QString encoding; // "UTF-8" or "GBK"

    QString message() const;
};

// Decodes a file whose every byte must count (a delivery list): clean UTF-8
// (a mark makes it UTF-8 only), else clean GBK (GB18030's four-byte forms
// included). Nothing is replaced or guessed: on a bad sequence no text
// comes back and *problem names where it is.
std::optional<QString> decodeCleanGbkOrUtf8(const QByteArray& bytes, TextDecodeProblem* problem);
QString decodeGbk(const QByteArray& bytes);

// Reads a whole text file. Returns false and sets *error to a message that
// names the file when it cannot be read.
bool readTextFile(const QString& path, QString* text, QString* error);
