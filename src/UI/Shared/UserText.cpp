#include "UI/Shared/UserText.h"

#include <QTextBoundaryFinder>

namespace UserText {

qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

QString trimmingBlanks(const QString &text)
{
    const auto isBlank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

QString trimmingBlanksAndLineBreaks(const QString &text)
{
    // QChar::isSpace covers exactly the blanks plus the line breaks (LF, VT, FF, CR, NEL, LS, PS).
    return text.trimmed();
}

} // namespace UserText
