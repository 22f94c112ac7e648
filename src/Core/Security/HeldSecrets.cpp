#include "Core/Security/HeldSecrets.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// Every value held in the process, and one pattern that finds them all.
struct Registry
{
    std::mutex mutex;
    std::map<const HeldSecret *, QString> values;
    // Empty while nothing is held.
    QString pattern;
    // Raised with every change of the pattern, so that each thread compiles it again only after one.
    std::uint64_t generation = 0;
};

Registry &registry()
{
    // Never destroyed: a holder that outlives main may still release its value.
    static Registry *const instance = new Registry;
    return *instance;
}

bool isAsciiAlphanumeric(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Hex digits in either letter case: encoders differ.
QString hexPattern(uint value, int width)
{
    return QStringLiteral("(?i:") + QString::number(value, 16).rightJustified(width, u'0') + u')';
}

// JSON's short escape of a character: what follows the backslash.
std::optional<QChar> shortEscape(char16_t c)
{
    static constexpr std::pair<char16_t, char16_t> escapes[] = {
        {u'"', u'"'},  {u'\\', u'\\'}, {u'/', u'/'},  {u'\b', u'b'},
        {u'\f', u'f'}, {u'\n', u'n'},  {u'\r', u'r'}, {u'\t', u't'},
    };
    for (const auto &[character, escape] : escapes) {
        if (c == character) {
            return QChar(escape);
        }
    }
    return std::nullopt;
}

// The ways one character (one or two UTF-16 units) of a held value may be written: as it is,
// percent-encoded, or JSON-escaped behind any number of backslashes, since JSON quoted within JSON
// doubles them.
QString characterPattern(QStringView character)
{
    const QString literal = QRegularExpression::escape(character.toString());
    const char16_t first = character.front().unicode();
    if (character.size() == 1 && isAsciiAlphanumeric(first)) {
        return literal;
    }
    const QString backslashes = QStringLiteral(R"(\\+)");
    QString percent;
    for (const char byte : character.toUtf8()) {
        percent += u'%' + hexPattern(static_cast<uchar>(byte), 2);
    }
    QString unicodeEscape;
    for (const QChar unit : character) {
        unicodeEscape += backslashes + u'u' + hexPattern(unit.unicode(), 4);
    }
    QStringList ways{literal, percent, unicodeEscape};
    if (first == u' ') {
        ways << QStringLiteral(R"(\+)");
    }
    if (const std::optional<QChar> escape = shortEscape(first)) {
        ways << backslashes + QRegularExpression::escape(QString(*escape));
    }
    return QStringLiteral("(?:") + ways.join(u'|') + u')';
}

QString valuePattern(const QString &value)
{
    QString pattern;
    for (qsizetype i = 0; i < value.size();) {
        const bool pair =
            value.at(i).isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        pattern += characterPattern(QStringView(value).sliced(i, length));
        i += length;
    }
    return pattern;
}

// Called with the registry's mutex held.
void rebuild(Registry &registry)
{
    QStringList values;
    for (const auto &entry : registry.values) {
        values << entry.second;
    }
    values.removeDuplicates();
    // Longest first: where one value begins another, the longer one is hidden whole.
    std::sort(values.begin(), values.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QStringList alternatives;
    for (const QString &value : values) {
        alternatives << valuePattern(value);
    }
    registry.pattern = alternatives.join(u'|');
    ++registry.generation;
}

} // namespace

HeldSecret::HeldSecret(const QString &value)
{
    hold(value);
}

HeldSecret::~HeldSecret()
{
    release();
}

void HeldSecret::hold(const QString &value)
{
    if (value.size() < minimumLength) {
        release();
        return;
    }
    Registry &held = registry();
    const std::lock_guard lock(held.mutex);
    const auto [entry, added] = held.values.try_emplace(this, value);
    if (!added && entry->second == value) {
        return;
    }
    entry->second = value;
    rebuild(held);
}

void HeldSecret::release()
{
    Registry &held = registry();
    const std::lock_guard lock(held.mutex);
    if (held.values.erase(this) > 0) {
        rebuild(held);
    }
}

namespace HeldSecrets {

QString hide(const QString &text, const QString &placeholder)
{
    // A compiled pattern is not shared between threads: each compiles its own copy after a change.
    thread_local std::uint64_t compiledGeneration = 0;
    thread_local QRegularExpression compiled;
    Registry &held = registry();
    {
        const std::lock_guard lock(held.mutex);
        if (held.pattern.isEmpty()) {
            return text;
        }
        if (compiledGeneration != held.generation) {
            compiled = QRegularExpression(held.pattern);
            compiledGeneration = held.generation;
        }
    }
    // Never fail open.
    if (!compiled.isValid()) {
        return placeholder;
    }
    QString result = text;
    result.replace(compiled, placeholder);
    return result;
}

} // namespace HeldSecrets
