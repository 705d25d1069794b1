#pragma once

#include <QString>

// A quoted like pattern holding a typed text: `before` + text + `after`
// between single quotes, the text's quotes doubled (escapeSql).
//   likePattern("%", "黄芪", "%")  -> '%黄芪%'
//   likePattern("%", "a\b", "%")   -> '%a\\b%' escape '\'
// A server's like reads a backslash as an escape character, a file's like
// reads it as itself; once the pattern names its escape character both read
// a doubled backslash as one backslash typed. So a text with a backslash gets
// it doubled and the escape clause, and any other text is spliced exactly as
// before. % and _ typed into a criterion stay wildcards, as they always were.
QString likePattern(const QString& before, const QString& text, const QString& after);
