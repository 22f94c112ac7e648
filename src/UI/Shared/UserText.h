#pragma once

#include <QString>

// What a person typed, measured and trimmed the way they see it.
namespace UserText {

// User-perceived characters (grapheme clusters): an emoji built of several code points counts as one.
qsizetype characterCount(const QString &text);
// Without blanks (space separators and tabs) at either end; line breaks stay.
QString trimmingBlanks(const QString &text);
// Without blanks and line breaks at either end.
QString trimmingBlanksAndLineBreaks(const QString &text);

} // namespace UserText
