#include "Core/Security/SecretMembers.h"

#include "Core/Security/SecretRedactor.h"

#include <QSet>

namespace {

const QString placeholder = QStringLiteral("REDACTED");

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           u == u'-';
}

QString normalized(QStringView name)
{
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        if (c != QLatin1Char('_') && c != QLatin1Char('-')) {
            result.append(c.toLower());
        }
    }
    return result;
}

const QSet<QString> &normalizedSecretNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const QString &key : SecretRedactor::secretKeys()) {
            set.insert(normalized(key));
        }
        for (const char *extra : {"passwd", "clientsecret", "apisecret", "authtoken", "sessiontoken",
                                  "presharedkey", "apitoken", "bearertoken"}) {
            set.insert(QString::fromLatin1(extra));
        }
        return set;
    }();
    return names;
}

// A member's value found in the text: [begin, end) is what the placeholder replaces.
struct Span
{
    qsizetype begin = -1;
    qsizetype end = -1;
};

qsizetype skipBlanks(const QString &text, qsizetype i)
{
    while (i < text.size() && text.at(i).isSpace()) {
        ++i;
    }
    return i;
}

qsizetype skipBackslashes(const QString &text, qsizetype i)
{
    while (i < text.size() && text.at(i) == QLatin1Char('\\')) {
        ++i;
    }
    return i;
}

// A quote written at the same escape depth as one opened after `depth` backslashes: JSON quoted inside a
// string doubles each backslash and adds one, so a closing quote has depth + k * (2 * depth + 2) before it.
bool closesAtDepth(qsizetype backslashes, qsizetype depth)
{
    return backslashes >= depth && (backslashes - depth) % (2 * depth + 2) == 0;
}

// The index of the quote that closes a string opened at `from` (just after its quote), or the text's end.
qsizetype closingQuote(const QString &text, qsizetype from, qsizetype depth)
{
    qsizetype run = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('"') && closesAtDepth(run, depth)) {
            return i;
        }
        run = text.at(i) == QLatin1Char('\\') ? run + 1 : 0;
    }
    return text.size();
}

// The end of an object or array opened at `from`, past its closing bracket; the text's end when unclosed.
qsizetype closingBracket(const QString &text, qsizetype from, qsizetype depth)
{
    int nesting = 0;
    qsizetype run = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') && closesAtDepth(run, depth)) {
            i = closingQuote(text, i + 1, depth);
        } else if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++nesting;
        } else if ((c == QLatin1Char('}') || c == QLatin1Char(']')) && --nesting == 0) {
            return i + 1;
        }
        run = c == QLatin1Char('\\') ? run + 1 : 0;
    }
    return text.size();
}

bool endsBareValue(QChar c)
{
    static const QString delimiters = QStringLiteral("&,;}]\"'\\");
    return c.isSpace() || delimiters.contains(c);
}

// The value starting at `i`: a quoted string (its content), an object or array, or a bare run.
Span valueAt(const QString &text, qsizetype i, qsizetype depth, bool bareAllowed)
{
    if (i >= text.size()) {
        return {};
    }
    const qsizetype quote = skipBackslashes(text, i);
    if (quote < text.size() && text.at(quote) == QLatin1Char('"')) {
        const qsizetype escapes = quote - i;
        const qsizetype close = closingQuote(text, quote + 1, escapes);
        return {quote + 1, close == text.size() ? close : close - escapes};
    }
    if (text.at(i) == QLatin1Char('{') || text.at(i) == QLatin1Char('[')) {
        return {i, closingBracket(text, i, depth)};
    }
    if (!bareAllowed) {
        return {};
    }
    qsizetype end = i;
    while (end < text.size() && !endsBareValue(text.at(end))) {
        ++end;
    }
    return end > i ? Span{i, end} : Span{};
}

// The value of the member whose name spans [begin, end): `"name": value` at any escape depth,
// `name=value` (form and query fields) or `name: "value"`.
Span memberValue(const QString &text, qsizetype begin, qsizetype end)
{
    if (begin > 0 && text.at(begin - 1) == QLatin1Char('"')) {
        qsizetype depth = 0;
        while (begin - 2 - depth >= 0 && text.at(begin - 2 - depth) == QLatin1Char('\\')) {
            ++depth;
        }
        const qsizetype quote = skipBackslashes(text, end);
        if (quote >= text.size() || text.at(quote) != QLatin1Char('"')) {
            return {};
        }
        const qsizetype colon = skipBlanks(text, quote + 1);
        if (colon >= text.size() || text.at(colon) != QLatin1Char(':')) {
            return {};
        }
        return valueAt(text, skipBlanks(text, colon + 1), depth, true);
    }
    if (end < text.size() && text.at(end) == QLatin1Char('=')) {
        return valueAt(text, end + 1, 0, true);
    }
    const qsizetype colon = skipBlanks(text, end);
    if (colon < text.size() && text.at(colon) == QLatin1Char(':')) {
        return valueAt(text, skipBlanks(text, colon + 1), 0, false);
    }
    return {};
}

} // namespace

namespace SecretMembers {

bool isSecretName(QStringView name)
{
    return normalizedSecretNames().contains(normalized(name));
}

QString hideValues(const QString &text)
{
    QString result;
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isNameChar(text.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && isNameChar(text.at(end))) {
            ++end;
        }
        // The longest secret name is far shorter: longer runs are never looked up.
        const Span value = end - i <= 32 && isSecretName(QStringView(text).sliced(i, end - i))
                               ? memberValue(text, i, end)
                               : Span{};
        if (value.begin < 0) {
            i = end;
            continue;
        }
        result += QStringView(text).sliced(copied, value.begin - copied);
        result += placeholder;
        copied = value.end;
        i = std::max(value.end, end);
    }
    if (copied == 0) {
        return text;
    }
    result += QStringView(text).sliced(copied);
    return result;
}

} // namespace SecretMembers
