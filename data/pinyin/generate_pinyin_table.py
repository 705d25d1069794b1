#!/usr/bin/env python3
"""Generates platform/text/PinyinTable.cpp, the data behind PinyinInitials() and PinyinFull().

Inputs:
  * Unicode's Unihan readings (Debian package unicode-data):
    /usr/share/unicode/Unihan_Readings.txt.bz2, Unihan_Variants.txt.bz2 and
    UnicodeData.txt. A character's reading is kMandarin; characters without
    one fall back to kTGHZ2013, kXHC1983, kHanyuPinlu, kHanyuPinyin, then to
    the reading of the character they are a compatibility or variant form of.
    Where the mainland standard dictionary (kTGHZ2013) has no reading with
    kMandarin's first letter, its first reading is taken instead.
  * char_overrides.txt: single characters whose everyday default would
    mislead in drug names (参 shen, not can), and the few GBK characters
    Unihan gives no reading at all.
  * drug_phrases.txt: words whose characters are read differently together
    (白术 BZ, 阿胶 EJ); the longest word wins over single characters. The
    full reading of a word is its characters' readings, each character
    taking the reading that begins with its letter of the code; a third
    column gives it where that is not enough (厚朴 HP hou po).

Checks before writing (the script stops with a message if one fails):
  * every Chinese character of the GBK code space has an initial;
  * every phrase is made of characters the table knows, with one letter each.
It then prints how many names of drug_names_check.tsv the generated data
reads as expected, using the same algorithm as the C++ code.

Run by hand after editing one of the text files:
    python3 data/pinyin/generate_pinyin_table.py
"""

import argparse
import bz2
import os
import re
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, '..', '..'))

# Code point blocks the C++ side looks up by direct index. The first covers
# CJK Extension A and the unified ideographs (U+4DC0..U+4DFF, the hexagram
# symbols between them, stay empty); the second the compatibility
# ideographs, twelve of which GBK maps to and a few of which are unified
# characters in their own right; the last is the ideographic zero.
BLOCKS = [(0x3400, 0x9FFF), (0xF900, 0xFAFF), (0x3007, 0x3007)]

FALLBACK_FIELDS = ['kTGHZ2013', 'kXHC1983', 'kHanyuPinlu', 'kHanyuPinyin']
VARIANT_FIELDS = ['kCompatibilityVariant', 'kSimplifiedVariant',
                  'kTraditionalVariant', 'kZVariant', 'kSemanticVariant',
                  'kSpecializedSemanticVariant']
NONE = '_'


def read_unihan(path, wanted):
    """Returns {code point: {field: value}} for the fields in wanted."""
    data = {}
    with bz2.open(path, 'rt', encoding='utf-8') as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            cp, field, value = line.rstrip('\n').split('\t', 2)
            if field in wanted:
                data.setdefault(int(cp[2:], 16), {})[field] = value
    return data


def first_reading(field, value):
    """The first pinyin syllable of a Unihan reading field."""
    if field == 'kMandarin':
        # Up to two values: the mainland reading first, then Taiwan's.
        return value.split()[0]
    if field == 'kHanyuPinlu':
        # "shù(1056) zhú(3)": readings with their frequency, most frequent first.
        return value.split()[0].split('(')[0]
    # kTGHZ2013, kXHC1983, kHanyuPinyin: "page.pos:read1,read2 page.pos:read3".
    return value.split()[0].split(':', 1)[1].split(',')[0]


def toneless(reading):
    """A pinyin syllable in plain lower-case letters, ü as v: "lǜ" -> "lv"."""
    out = []
    for ch in unicodedata.normalize('NFD', reading.lower()):
        if ch == '\u0308':  # the diaeresis of ü
            out[-1] = 'v'
        elif 'a' <= ch <= 'z':
            out.append(ch)
    if not out:
        raise ValueError('no Latin letter in reading %r' % reading)
    return ''.join(out)


def all_readings(fields):
    """Every syllable the Unihan fields give a character, most customary first."""
    found = []
    for field in ['kMandarin', 'kTGHZ2013', 'kXHC1983', 'kHanyuPinlu', 'kHanyuPinyin']:
        value = fields.get(field)
        if not value:
            continue
        if field == 'kMandarin':
            parts = value.split()
        elif field == 'kHanyuPinlu':
            parts = [x.split('(')[0] for x in value.split()]
        else:
            parts = [r for item in value.split() for r in item.split(':', 1)[1].split(',')]
        for part in parts:
            syllable = toneless(part)
            if syllable not in found:
                found.append(syllable)
    return found


def initial_of(reading):
    """Upper-case first letter of a pinyin syllable (tone marks removed)."""
    for ch in unicodedata.normalize('NFD', reading):
        if 'a' <= ch.lower() <= 'z':
            return ch.upper()
    raise ValueError('no Latin letter in reading %r' % reading)


def read_tsv(path, columns):
    """Rows of a tab-separated text file; '#' starts a comment line."""
    rows = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            fields = line.split('\t')
            if len(fields) < columns:
                sys.exit('%s:%d: expected %d tab-separated fields: %r'
                         % (path, number, columns, line))
            rows.append((number, [x.strip() for x in fields]))
    return rows


def compatibility_targets(unicode_data_path):
    """{compatibility ideograph: unified ideograph} from UnicodeData.txt."""
    targets = {}
    with open(unicode_data_path, encoding='utf-8') as f:
        for line in f:
            fields = line.split(';')
            cp = int(fields[0], 16)
            decomposition = fields[5].split()
            if 0xF900 <= cp <= 0xFAFF and len(decomposition) == 1:
                targets[cp] = int(decomposition[0], 16)
    return targets


def is_gbk_chinese(ch):
    """A character Chinese text is written with: ideographs and 〇."""
    return ch == '\u3007' or ('CJK' in unicodedata.name(ch, '')
                              and 'IDEOGRAPH' in unicodedata.name(ch, ''))


def gbk_chinese_characters():
    """Every Chinese character Python's GBK codec decodes from two bytes."""
    found = []
    for lead in range(0x81, 0xFF):
        for trail in range(0x40, 0xFF):
            if trail == 0x7F:
                continue
            try:
                ch = bytes([lead, trail]).decode('gbk')
            except UnicodeDecodeError:
                continue
            if len(ch) == 1 and is_gbk_chinese(ch):
                found.append(ch)
    return found


def build_letters(unihan_dir):
    readings = read_unihan(os.path.join(unihan_dir, 'Unihan_Readings.txt.bz2'),
                           {'kMandarin', *FALLBACK_FIELDS})
    variants = read_unihan(os.path.join(unihan_dir, 'Unihan_Variants.txt.bz2'),
                           set(VARIANT_FIELDS))
    compat = compatibility_targets(os.path.join(unihan_dir, 'UnicodeData.txt'))

    replaced_by_standard = set()

    def own_reading(cp):
        fields = readings.get(cp, {})
        if 'kMandarin' in fields and 'kTGHZ2013' in fields:
            # kMandarin sometimes keeps a reading the mainland standard
            # dictionary no longer has at all (芎 qiōng for xiōng, 炔 guì for
            # quē, 吖 yā for ā); then the dictionary's reading is the one
            # people type.
            mandarin = first_reading('kMandarin', fields['kMandarin'])
            standard = [r.split(',')[0] for r in
                        re.findall(r':(\S+)', fields['kTGHZ2013'])]
            if initial_of(mandarin) not in {initial_of(r) for r in standard}:
                replaced_by_standard.add(cp)
                return standard[0]
        for field in ['kMandarin'] + FALLBACK_FIELDS:
            if field in fields:
                return first_reading(field, fields[field])
        return None

    def reading(cp):
        found = own_reading(cp)
        if found:
            return found
        if cp in compat and own_reading(compat[cp]):
            return own_reading(compat[cp])
        for field in VARIANT_FIELDS:
            for target in re.findall(r'U\+([0-9A-F]+)',
                                     variants.get(cp, {}).get(field, '')):
                found = own_reading(int(target, 16))
                if found:
                    return found
        return None

    letters = {}
    syllables = {}
    alternatives = {}
    for first, last in BLOCKS:
        for cp in range(first, last + 1):
            found = reading(cp)
            if found:
                letters[cp] = initial_of(found)
                syllables[cp] = toneless(found)
                alternatives[cp] = all_readings(readings.get(cp, {}))
    print('characters read as the standard dictionary instead of kMandarin: %d'
          % len(replaced_by_standard))
    return letters, syllables, alternatives


def apply_overrides(letters, syllables, path):
    for number, (char, reading, *_) in read_tsv(path, 2):
        if len(char) != 1 or not any(f <= ord(char) <= l for f, l in BLOCKS):
            sys.exit('%s:%d: %r is not a single character of the table'
                     % (path, number, char))
        letters[ord(char)] = initial_of(reading)
        syllables[ord(char)] = toneless(reading)


def phrase_reading(word, code, given, syllables, alternatives, where):
    """The full reading of a phrase, one syllable per character."""
    if given:
        parts = given.split()
        if len(parts) != len(word) or any(p[0].upper() != c for p, c in zip(parts, code)):
            sys.exit('%s: reading %r must be one syllable per character of %r, '
                     'each beginning with its letter of %s' % (where, given, word, code))
        return ''.join(toneless(p) for p in parts)
    parts = []
    for ch, letter in zip(word, code):
        own = syllables[ord(ch)]
        if own[0].upper() == letter:
            parts.append(own)
            continue
        other = [r for r in alternatives.get(ord(ch), []) if r[0].upper() == letter]
        if not other:
            sys.exit('%s: %r has no reading beginning with %s; give the reading in a third column'
                     % (where, ch, letter))
        parts.append(other[0])
    return ''.join(parts)


def read_phrases(path, letters, syllables, alternatives):
    phrases = {}
    readings = {}
    for number, (word, code, *rest) in read_tsv(path, 2):
        where = '%s:%d' % (path, number)
        if not re.fullmatch('[A-Z]+', code) or len(code) != len(word):
            sys.exit('%s: code %r must be one upper-case letter per character of %r'
                     % (where, code, word))
        if len(word) < 2:
            sys.exit('%s: %r: single characters belong in char_overrides.txt'
                     % (where, word))
        for ch in word:
            if ord(ch) not in letters:
                sys.exit('%s: %r has no reading in the table' % (where, ch))
        if word in phrases and phrases[word] != code:
            sys.exit('%s: %r given twice with different codes' % (where, word))
        phrases[word] = code
        readings[word] = phrase_reading(word, code, rest[0] if rest else '',
                                        syllables, alternatives, where)
    return phrases, readings


def initials(text, letters, phrases, longest):
    """Python twin of PinyinInitials() in platform/text/Pinyin.cpp."""
    out = []
    i = 0
    while i < len(text):
        ch = text[i]
        for length in range(min(longest, len(text) - i), 1, -1):
            code = phrases.get(text[i:i + length])
            if code:
                out.append(code)
                i += length
                break
        else:
            if ord(ch) in letters:
                out.append(letters[ord(ch)])
            else:
                folded = unicodedata.normalize('NFKD', ch)
                folded = ''.join(c for c in folded if not unicodedata.combining(c))
                if folded and all(c.isascii() and c.isalnum() for c in folded):
                    out.append(folded.upper())
            i += 1
    return ''.join(out)


def full(text, syllables, readings, longest):
    """Python twin of PinyinFull() in platform/text/Pinyin.cpp."""
    out = []
    i = 0
    while i < len(text):
        ch = text[i]
        for length in range(min(longest, len(text) - i), 1, -1):
            reading = readings.get(text[i:i + length])
            if reading:
                out.append(reading)
                i += length
                break
        else:
            if ord(ch) in syllables:
                out.append(syllables[ord(ch)])
            else:
                folded = unicodedata.normalize('NFKD', ch)
                folded = ''.join(c for c in folded if not unicodedata.combining(c))
                if folded and all(c.isascii() and c.isalnum() for c in folded):
                    out.append(folded.lower())
            i += 1
    return ''.join(out)


def cpp_string(chars):
    return '"' + ''.join(chars) + '"'


def write_table(path, letters, phrases, sources, syllables, readings):
    starts = {ord(word[0]) for word in phrases}
    lines = []
    emit = lines.append
    emit('// Generated by data/pinyin/generate_pinyin_table.py from Unicode\'s Unihan')
    emit('// readings and')
    for source in sources:
        emit('//   ' + source)
    emit('// Do not edit: change those files and run the script again (see')
    emit('// data/pinyin/README.md).')
    emit('// clang-format off')
    emit('')
    emit('#include "platform/text/PinyinTable.h"')
    emit('')
    emit('#include <iterator>')
    emit('')
    emit('namespace pinyin_table {')
    emit('')
    emit('namespace {')
    emit('')
    names = []
    for first, last in BLOCKS:
        name = 'letters%04X' % first
        names.append(name)
        emit('// U+%04X..U+%04X, one character per code point.' % (first, last))
        emit('const char %s[] =' % name)
        row = []
        for cp in range(first, last + 1):
            letter = letters.get(cp, NONE)
            row.append(letter.lower() if cp in starts else letter)
            if len(row) == 64 or cp == last:
                emit('    %s  // U+%04X' % (cpp_string(row), cp - len(row) + 1))
                row = []
        lines[-1] = lines[-1].replace('"  //', '";  //', 1)
        emit('')
    syllable_list = sorted(set(syllables.values()))
    index = {syllable: i + 1 for i, syllable in enumerate(syllable_list)}
    emit('// The syllables of the full readings; index 0 stands for none.')
    emit('const char* const syllableTexts[] = {')
    emit('    "",')
    for k in range(0, len(syllable_list), 12):
        emit('    ' + ' '.join('"%s",' % x for x in syllable_list[k:k + 12]))
    emit('};')
    emit('')
    syllable_names = []
    for first, last in BLOCKS:
        name = 'syllables%04X' % first
        syllable_names.append(name)
        emit('// U+%04X..U+%04X: the index of each character\'s syllable.' % (first, last))
        emit('const unsigned short %s[] = {' % name)
        row = []
        for cp in range(first, last + 1):
            row.append(str(index.get(syllables.get(cp), 0)))
            if len(row) == 32 or cp == last:
                emit('    ' + ','.join(row) + ',')
                row = []
        emit('};')
        emit('')
    emit('} // namespace')
    emit('')
    emit('const SyllableBlock syllableBlocks[] = {')
    for (first, last), name in zip(BLOCKS, syllable_names):
        emit('    {0x%04X, 0x%04X, %s},' % (first, last, name))
    emit('};')
    emit('const std::size_t syllableBlockCount = std::size(syllableBlocks);')
    emit('const char* const* const syllables = syllableTexts;')
    emit('const std::size_t syllableCount = std::size(syllableTexts);')
    emit('')
    emit('const Block blocks[] = {')
    for (first, last), name in zip(BLOCKS, names):
        emit('    {0x%04X, 0x%04X, %s},' % (first, last, name))
    emit('};')
    emit('const std::size_t blockCount = std::size(blocks);')
    emit('')
    ordered = sorted(phrases.items(), key=lambda item: (item[0][0], -len(item[0]), item[0]))
    emit('// Sorted by first character, longer words first.')
    emit('const Phrase phrases[] = {')
    for word, code in ordered:
        emit('    {u"%s", "%s", "%s"},' % (word, code, readings[word]))
    emit('};')
    emit('const std::size_t phraseCount = std::size(phrases);')
    emit('')
    emit('} // namespace pinyin_table')
    with open(path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--unihan-dir', default='/usr/share/unicode')
    parser.add_argument('--output', default=os.path.join(REPO, 'platform', 'text', 'PinyinTable.cpp'))
    args = parser.parse_args()

    letters, syllables, alternatives = build_letters(args.unihan_dir)
    apply_overrides(letters, syllables, os.path.join(HERE, 'char_overrides.txt'))
    phrases, readings = read_phrases(os.path.join(HERE, 'drug_phrases.txt'), letters,
                                     syllables, alternatives)
    longest = max(len(w) for w in phrases)

    gbk = gbk_chinese_characters()
    missing = [ch for ch in gbk if ord(ch) not in letters]
    if missing:
        sys.exit('GBK Chinese characters without a reading: ' +
                 ' '.join('U+%04X %s' % (ord(c), c) for c in missing))
    print('GBK Chinese characters: %d, all with an initial' % len(gbk))
    print('table: %d characters with an initial, %d phrases'
          % (len(letters), len(phrases)))

    redundant = [w for w, c in phrases.items()
                 if ''.join(letters[ord(ch)] for ch in w) == c]
    print('phrases that only confirm the single-character reading: %d' % len(redundant))

    check = read_tsv(os.path.join(HERE, 'drug_names_check.tsv'), 2)
    wrong = [(name, want, initials(name, letters, phrases, longest))
             for _, (name, want, *_) in check
             if initials(name, letters, phrases, longest) != want]
    print('drug_names_check.tsv: %d of %d as expected'
          % (len(check) - len(wrong), len(check)))
    for name, want, got in wrong:
        print('  %s: expected %s, got %s' % (name, want, got))

    for name in ['党参', '白术', '厚朴', '绿豆', '阿胶']:
        print('full reading: %s %s' % (name, full(name, syllables, readings, longest)))

    write_table(args.output, letters, phrases,
                ['data/pinyin/char_overrides.txt', 'data/pinyin/drug_phrases.txt'],
                syllables, readings)
    print('wrote', os.path.relpath(args.output, REPO))


if __name__ == '__main__':
    main()
