#pragma once

#include <QByteArray>

#include <functional>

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

// What else a text layer should read for a character: the character that
// was painted with the same glyph (0 when none). Fonts draw some variants
// with one glyph too: 胶 and 㬵 (U+3B35, before the unified ideographs),
// so 胶囊 would read as 㬵囊.
using PaintedCharacter = std::function<char32_t(char32_t)>;

// A ToUnicode CMap's text with every radical and stroke it maps to replaced
// by its unified ideograph, and any other character by what painted gives
// for it (the mappings are then written one code to a line); unchanged when
// nothing is replaced.
QByteArray unifyCMapRadicals(const QByteArray& cmap, const PaintedCharacter& painted = {});

// A PDF with every ToUnicode map put right as above; the objects after a
// changed map move, and the cross-reference table follows them. A PDF not
// laid out as the program's writer lays it out (a plain cross-reference
// table, uncompressed maps of a direct length) is returned unchanged.
QByteArray unifyPdfRadicals(const QByteArray& pdf, const PaintedCharacter& painted = {});
