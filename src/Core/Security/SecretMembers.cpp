#include "Core/Security/SecretMembers.h"

#include "Core/Security/SecretRedactor.h"

#include <QSet>

#include <array>
#include <optional>

namespace {

const QString placeholder = QStringLiteral("REDACTED");

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           u == u'-';
}

bool isCapital(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isSmall(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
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
        for (const char *extra : {"passwd", "passphrase", "clientsecret", "apisecret", "authtoken",
                                  "sessiontoken", "presharedkey", "apitoken", "bearertoken"}) {
            set.insert(QString::fromLatin1(extra));
        }
        return set;
    }();
    return names;
}

// Where a name's last word begins: after its last "_" or "-", or at its last capital that follows a small
// letter or digit, or that begins a word after an acronym ("newPassword", "X-Api-Key", "APIKey"). 0 when
// the name is one word.
qsizetype lastWordStart(QStringView name)
{
    for (qsizetype i = name.size() - 1; i > 0; --i) {
        const QChar before = name.at(i - 1);
        if (before == QLatin1Char('_') || before == QLatin1Char('-')) {
            return i;
        }
        const QChar c = name.at(i);
        if (isCapital(c) && (!isCapital(before) || (i + 1 < name.size() && isSmall(name.at(i + 1))))) {
            return i;
        }
    }
    return 0;
}

bool isAuthorization(QStringView name)
{
    return normalized(name.sliced(lastWordStart(name))) == QLatin1String("authorization");
}

// The authentication schemes whose name stays readable before the credentials. Any other first word may
// itself be the credential, so it is hidden.
bool isAuthenticationScheme(QStringView word)
{
    static const QSet<QString> schemes{
        QStringLiteral("basic"),
        QStringLiteral("bearer"),
        QStringLiteral("digest"),
        QStringLiteral("token"),
        QStringLiteral("negotiate"),
        QStringLiteral("ntlm"),
        QStringLiteral("dpop"),
        QStringLiteral("hoba"),
        QStringLiteral("mutual"),
        QStringLiteral("vapid"),
        QStringLiteral("scram-sha-1"),
        QStringLiteral("scram-sha-256"),
        QStringLiteral("aws4-hmac-sha256"),
    };
    return schemes.contains(word.toString().toLower());
}

// A member's value found in the text: [begin, end) is what the placeholder replaces. A bare value may hold
// further members, which are looked for inside it too.
struct Span
{
    qsizetype begin = -1;
    qsizetype end = -1;
    bool bare = false;
};

// A bare value runs to the end of its field, never to a quote or other punctuation the value itself may
// hold: in JSON to the next ",", "}", "]" or line break; in a query or form (a name right after "?" or "&")
// to the next "&" or blank, as encoded values hold no blank; in a header or free text to the next ",", ";"
// or blank.
enum class Field { json, query, text };

bool endsField(QChar c, Field field)
{
    switch (field) {
    case Field::json:
        return c == QLatin1Char(',') || c == QLatin1Char('}') || c == QLatin1Char(']') ||
               c == QLatin1Char('\n') || c == QLatin1Char('\r');
    case Field::query:
        return c == QLatin1Char('&') || c.isSpace();
    case Field::text:
        return c == QLatin1Char(',') || c == QLatin1Char(';') || c.isSpace();
    }
    return true;
}

qsizetype skipBlanks(const QString &text, qsizetype i)
{
    while (i < text.size() && text.at(i).isSpace()) {
        ++i;
    }
    return i;
}

qsizetype skipSpacesInLine(const QString &text, qsizetype i)
{
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t'))) {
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

bool startsLine(const QString &text, qsizetype i)
{
    return i == 0 || text.at(i - 1) == QLatin1Char('\n') || text.at(i - 1) == QLatin1Char('\r');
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

// Finds the values of secret-named members in one text, left to right.
class MemberFinder
{
public:
    explicit MemberFinder(const QString &text) : m_text(text) {}

    // The value of the member whose secret name spans [begin, end): `"name": value` at any escape depth,
    // `name=value` (form, query, cookie and free-text fields) or `name: value` (a quoted value after any
    // name; a bare one only where the name heads a line, has several words or is an authorization).
    Span memberValue(qsizetype begin, qsizetype end)
    {
        const QStringView name = QStringView(m_text).sliced(begin, end - begin);
        const Span value = valueAfterName(begin, end, name);
        return isAuthorization(name) ? credentials(value) : value;
    }

private:
    Span valueAfterName(qsizetype begin, qsizetype end, QStringView name)
    {
        if (begin > 0 && m_text.at(begin - 1) == QLatin1Char('"')) {
            if (const std::optional<Span> value = jsonMemberValue(begin, end)) {
                return *value;
            }
        }
        if (end < m_text.size() && m_text.at(end) == QLatin1Char('=')) {
            const bool query = begin > 0 && (m_text.at(begin - 1) == QLatin1Char('?') ||
                                             m_text.at(begin - 1) == QLatin1Char('&'));
            return valueAt(end + 1, 0, query ? Field::query : Field::text);
        }
        const qsizetype colon = skipBlanks(m_text, end);
        if (colon < m_text.size() && m_text.at(colon) == QLatin1Char(':')) {
            // A lone word within a line is prose ("the token: expired"), not a field.
            const bool field = startsLine(m_text, begin) || lastWordStart(name) > 0 || isAuthorization(name);
            return valueAt(skipBlanks(m_text, colon + 1), 0,
                           field ? std::optional(Field::text) : std::nullopt);
        }
        return {};
    }

    // `"name": value` with the name's quotes at the same escape depth; nothing when the name is not a
    // member's (a quoted text that begins with it).
    std::optional<Span> jsonMemberValue(qsizetype begin, qsizetype end)
    {
        qsizetype depth = 0;
        while (begin - 2 - depth >= 0 && m_text.at(begin - 2 - depth) == QLatin1Char('\\')) {
            ++depth;
        }
        const qsizetype quote = skipBackslashes(m_text, end);
        if (quote >= m_text.size() || m_text.at(quote) != QLatin1Char('"')) {
            return std::nullopt;
        }
        const qsizetype colon = skipBlanks(m_text, quote + 1);
        if (colon >= m_text.size() || m_text.at(colon) != QLatin1Char(':')) {
            return std::nullopt;
        }
        return valueAt(skipBlanks(m_text, colon + 1), depth, Field::json);
    }

    // "<scheme> <credentials>" keeps a known scheme readable and hides the credentials to their field's
    // end; any other word is hidden whole.
    Span credentials(const Span &value)
    {
        if (!value.bare ||
            !isAuthenticationScheme(QStringView(m_text).sliced(value.begin, value.end - value.begin))) {
            return value;
        }
        const qsizetype next = skipSpacesInLine(m_text, value.end);
        if (next == value.end) {
            return value;
        }
        const Span secret = valueAt(next, 0, Field::text);
        return secret.begin >= 0 ? secret : value;
    }

    // The value starting at `i`: a quoted string (its content), an object or array, or, where the field
    // allows one, a bare run to the field's end.
    Span valueAt(qsizetype i, qsizetype depth, std::optional<Field> bareField)
    {
        if (i >= m_text.size()) {
            return {};
        }
        const qsizetype quote = skipBackslashes(m_text, i);
        if (quote < m_text.size() && m_text.at(quote) == QLatin1Char('"')) {
            const qsizetype escapes = quote - i;
            const qsizetype close = closingQuote(m_text, quote + 1, escapes);
            return {quote + 1, close == m_text.size() ? close : close - escapes};
        }
        if (m_text.at(i) == QLatin1Char('{') || m_text.at(i) == QLatin1Char('[')) {
            return {i, closingBracket(m_text, i, depth)};
        }
        if (!bareField) {
            return {};
        }
        const qsizetype end = fieldEnd(i, *bareField);
        return end > i ? Span{i, end, true} : Span{};
    }

    // Members inside a bare value are looked for too, so a field's end may be asked for again from within
    // a run already scanned: the last scan of each kind answers it, which keeps the whole search linear.
    qsizetype fieldEnd(qsizetype from, Field field)
    {
        auto &[scannedFrom, scannedTo] = m_lastScan.at(static_cast<std::size_t>(field));
        if (from >= scannedFrom && from <= scannedTo) {
            return scannedTo;
        }
        qsizetype end = from;
        while (end < m_text.size() && !endsField(m_text.at(end), field)) {
            ++end;
        }
        scannedFrom = from;
        scannedTo = end;
        return end;
    }

    const QString &m_text;
    std::array<std::pair<qsizetype, qsizetype>, 3> m_lastScan{{{0, -1}, {0, -1}, {0, -1}}};
};

} // namespace

namespace SecretMembers {

bool isSecretName(QStringView name)
{
    const QSet<QString> &names = normalizedSecretNames();
    const qsizetype lastWord = lastWordStart(name);
    return names.contains(normalized(name)) ||
           (lastWord > 0 && names.contains(normalized(name.sliced(lastWord))));
}

QString hideValues(const QString &text)
{
    MemberFinder finder(text);
    QString result;
    qsizetype copied = 0;
    // The run waiting to be replaced: values found inside a bare value join it.
    Span hidden;
    const auto replaceHidden = [&] {
        result += QStringView(text).sliced(copied, hidden.begin - copied);
        result += placeholder;
        copied = hidden.end;
    };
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
        const QStringView name = QStringView(text).sliced(i, end - i);
        const Span value = isSecretName(name) ? finder.memberValue(i, end) : Span{};
        if (value.begin < 0) {
            i = end;
            continue;
        }
        if (hidden.begin >= 0 && value.begin <= hidden.end) {
            hidden.end = std::max(hidden.end, value.end);
        } else {
            if (hidden.begin >= 0) {
                replaceHidden();
            }
            hidden = value;
        }
        i = value.bare ? end : std::max(value.end, end);
    }
    if (hidden.begin < 0) {
        return text;
    }
    replaceHidden();
    result += QStringView(text).sliced(copied);
    return result;
}

} // namespace SecretMembers
