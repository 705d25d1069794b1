#pragma once

#include <QByteArray>

// The text layer of the PDFs the program writes.
//
// When Qt embeds a subset of a font it records, for each glyph, the lowest
// code point that the font draws with that glyph. Chinese fonts draw the CJK
// radicals (U+2E80..U+2FDF) and strokes with the same glyphs as the unified
// ideographs they look like, and those blocks come first: the text layer
// would read 黄 as ⻩ (U+2EE9) and 片 as ⽚ (U+2F5A), and a search of the PDF
// for 黄芪 would find nothing. The maps are put right after writing.

// The unified ideograph a CJK radical or stroke looks like (U+2EE9 ⻩ gives
// U+9EC4 黄); any other character is returned as it is.
char32_t unifiedIdeographOf(char32_t c);

// A ToUnicode CMap's text with every radical and stroke it maps to replaced
// by its unified ideograph (the mappings are then written one code to a
// line); unchanged when it maps to none.
QByteArray unifyCMapRadicals(const QByteArray& cmap);

// A PDF with every ToUnicode map put right as above; the objects after a
// changed map move, and the cross-reference table follows them. A PDF not
// laid out as the program's writer lays it out (a plain cross-reference
// table, uncompressed maps of a direct length) is returned unchanged.
QByteArray unifyPdfRadicals(const QByteArray& pdf);
