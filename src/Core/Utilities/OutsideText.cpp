#include "Core/Utilities/OutsideText.h"

#include <algorithm>

namespace OutsideText {

namespace {

bool isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F ||
           u == 0x061C;
}

} // namespace

QString withoutBidiControls(const QString &text)
{
    QString result = text;
    result.removeIf(isBidiControl);
    return result;
}

QString shortened(const QString &text, qsizetype limit)
{
    if (text.size() <= limit) {
        return text;
    }
    const QChar ellipsis(0x2026);
    qsizetype cut = std::max<qsizetype>(0, limit - 1);
    // Never between the halves of a surrogate pair.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return text.left(cut) + ellipsis;
}

QString message(const QString &text)
{
    // Cut first, so that a huge message is never copied whole.
    return withoutBidiControls(shortened(text, messageLimit));
}

} // namespace OutsideText
