/*
 * Parses JSON in two stages: simdjson's DOM parser first confirms that the bytes hold exactly one
 * well-formed value, and only then does Qt build the QJsonDocument or QJsonValue. When simdjson
 * refuses only because a number is out of its range, the bytes are checked again with each number
 * blanked out. The typed member accessors share one path: member() treats absent and null alike,
 * readRequired or readOptional decides whether that is an error, and a reader for each type checks
 * the JSON type and throws JsonError naming the key.
 */
#include "Core/Utilities/Json.h"

#include <QJsonParseError>
#include <QVariant>

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Json {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether [begin, end) is one number in RFC 8259's grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isNumber(const char *begin, const char *end)
{
    // digits() advances the shared cursor p over a run of digits and reports whether it consumed
    // at least one.
    const char *p = begin;
    const auto digits = [&] {
        const char *start = p;
        while (p < end && isDigit(*p)) {
            ++p;
        }
        return p > start;
    };
    if (p < end && *p == '-') {
        ++p;
    }
    // A leading zero stands alone. In "01", p stops after the '0', and the final p == end check
    // fails.
    if (p < end && *p == '0') {
        ++p;
    } else if (!digits()) {
        return false;
    }
    if (p < end && *p == '.') {
        ++p;
        if (!digits()) {
            return false;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) {
            ++p;
        }
        if (!digits()) {
            return false;
        }
    }
    // Any byte left over after the grammar is consumed means the run is not one number, as with
    // "1.2.3" or "1e5e".
    return p == end;
}

// The bytes with every number outside strings written as "0" padded with blanks to its length: valid
// exactly when the bytes are. nullopt when a number is malformed.
std::optional<QByteArray> withPlainNumbers(QByteArray bytes)
{
    // The run covers every byte that can occur in a number, so a malformed token such as "1-2" or
    // "1e+" is judged whole by isNumber rather than split.
    const auto isNumberByte = [](char c) {
        return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    };
    char *const end = bytes.data() + bytes.size();
    bool inString = false;
    for (char *p = bytes.data(); p < end; ++p) {
        if (inString) {
            if (*p == '\\') {
                ++p;
            } else if (*p == '"') {
                inString = false;
            }
        } else if (*p == '"') {
            // Only '-' or a digit starts a number. Literals such as true or false contain 'e' but
            // start with a letter, so they pass through untouched.
            inString = true;
        } else if (*p == '-' || isDigit(*p)) {
            char *last = p;
            while (last < end && isNumberByte(*last)) {
                ++last;
            }
            if (!isNumber(p, last)) {
                return std::nullopt;
            }
            *p = '0';
            // Blanks are JSON whitespace, so the structure around the number stays valid. For
            // example, "[1e400,2]" becomes "[0    ,0]", which simdjson accepts.
            std::fill(p + 1, last, ' ');
            // The loop's ++p then resumes at the first byte after the number.
            p = last - 1;
        }
    }
    return bytes;
}

std::optional<QString> simdjsonError(const QByteArray &bytes)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    const simdjson::error_code error =
        parser.parse(bytes.constData(), static_cast<std::size_t>(bytes.size())).get(root);
    // simdjson's own message text becomes the reason that strictSyntaxError hands back.
    if (error != simdjson::SUCCESS) {
        return QString::fromLatin1(simdjson::error_message(error));
    }
    return std::nullopt;
}

// nullopt when bytes hold exactly one well-formed JSON value in valid UTF-8; otherwise the reason. The DOM
// parser checks the whole document (the On-Demand one only what it visits), but it also refuses numbers
// beyond its own range (integers past 64 bits): a refused document is checked again with its numbers
// checked alone and made plain.
std::optional<QString> strictSyntaxError(const QByteArray &bytes)
{
    const std::optional<QString> error = simdjsonError(bytes);
    if (!error) {
        return std::nullopt;
    }
    // Only a refused document is rewritten. If the refusal had another cause, the plain copy is
    // refused too, and that second message is returned. For example, "[18446744073709551616]"
    // passes once its number is blanked.
    const std::optional<QByteArray> plain = withPlainNumbers(bytes);
    if (!plain) {
        return QStringLiteral("malformed number");
    }
    return simdjsonError(*plain);
}

} // namespace

QJsonDocument parseDocument(const QByteArray &bytes, QString *error)
{
    // error may be null; the strict check runs first, so Qt never sees bytes that simdjson
    // refused.
    if (const auto refused = strictSyntaxError(bytes)) {
        if (error) {
            *error = *refused;
        }
        // A failure returns a null document, which callers such as parseObject see as neither an
        // object nor an array.
        return {};
    }
    QJsonParseError parseError{};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Strict JSON that Qt still refuses (a bare scalar, nesting beyond its limit).
        if (error) {
            *error = QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        }
        return {};
    }
    return document;
}

std::optional<QJsonValue> parseValue(const QByteArray &bytes)
{
    // Unlike parseDocument, this reports no reason; every failure is just nullopt.
    if (strictSyntaxError(bytes)) {
        return std::nullopt;
    }
    // Qt parses only an object or an array at the top level; wrap to accept a bare scalar too.
    QByteArray wrapped;
    wrapped.reserve(bytes.size() + 2);
    // For example, "42" becomes "[42]". Since the strict check admits one value only, Qt sees a
    // one-element array; the size check below refuses anything else.
    wrapped.append('[').append(bytes).append(']');
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        return std::nullopt;
    }
    return doc.array().first();
}

std::optional<QJsonObject> parseObject(const QByteArray &bytes)
{
    // An array document, like any failure, gives nullopt here.
    const QJsonDocument doc = parseDocument(bytes);
    if (!doc.isObject()) {
        return std::nullopt;
    }
    return doc.object();
}

bool isTrue(const QJsonValue &value)
{
    if (value.isBool()) {
        return value.toBool();
    }
    // True only for JSON true or a number equal to 1 (1, 1.0, 1e0). The string "1", the number 2
    // and false all give false.
    return value.isDouble() && value.toDouble() == 1.0;
}

std::optional<QJsonArray> arrayOfObjects(const QJsonValue &value)
{
    // All or nothing: one non-object element, as in [{}, 3], rejects the whole array, while an
    // empty array passes.
    if (!value.isArray()) {
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        if (!element.isObject()) {
            return std::nullopt;
        }
    }
    return array;
}

QByteArray compactSorted(const QJsonObject &object)
{
    // The key order comes from QJsonObject, which keeps its keys sorted; Compact drops whitespace
    // between tokens.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compactSorted(const QJsonArray &array)
{
    // Element order is kept; only the objects inside the array come out with sorted keys.
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

namespace {

[[noreturn]] void fail(const QString &key, const char *what)
{
    // For example: member "port" is not a number.
    throw JsonError(QStringLiteral("member \"%1\" %2").arg(key, QString::fromLatin1(what)));
}

// The member, or nullopt when absent or null.
std::optional<QJsonValue> member(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    // A null or undefined member counts as absent, so optional readers return nullopt and required
    // ones throw "is missing".
    if (it == object.constEnd() || it->isNull() || it->isUndefined()) {
        return std::nullopt;
    }
    return *it;
}

template <typename T, typename Read>
std::optional<T> readOptional(const QJsonObject &object, const QString &key, Read read)
{
    const auto v = member(object, key);
    if (!v) {
        return std::nullopt;
    }
    // A present value of the wrong type still throws here, even though the member is optional.
    return read(*v);
}

template <typename T, typename Read>
T readRequired(const QJsonObject &object, const QString &key, Read read)
{
    const auto v = member(object, key);
    if (!v) {
        fail(key, "is missing");
    }
    return read(*v);
}

// A reader that accepts only values of one JSON type.
template <typename Convert>
auto typedReader(const QString &key, bool (QJsonValue::*is)() const, const char *what, Convert convert)
{
    return [key, is, what, convert](const QJsonValue &v) {
        // The type is checked before converting, because Qt's conversions would otherwise turn a
        // wrong type into an empty or zero value without complaint.
        if (!(v.*is)()) {
            fail(key, what);
        }
        return convert(v);
    };
}

auto stringReader(const QString &key)
{
    return typedReader(key, &QJsonValue::isString, "is not a string",
                       [](const QJsonValue &v) { return v.toString(); });
}

auto boolReader(const QString &key)
{
    return typedReader(key, &QJsonValue::isBool, "is not a boolean",
                       [](const QJsonValue &v) { return v.toBool(); });
}

auto intReader(const QString &key)
{
    return [key](const QJsonValue &v) -> qint64 {
        // intReader is written out separately because a number must also be whole and within 64
        // bits, which typedReader cannot express.
        if (!v.isDouble()) {
            fail(key, "is not a number");
        }
        // Qt keeps a whole number that fits in 64 bits as an integer; the double check below would round
        // the largest of them up to 2^63 and reject them.
        if (v.toVariant().typeId() == QMetaType::LongLong) {
            return v.toInteger();
        }
        const double d = v.toDouble();
        constexpr double limit = 9223372036854775808.0; // 2^63
        // For example, 1.5 fails the floor test and 1e19 is at least 2^63, so both are rejected,
        // while 3.0 passes and gives 3.
        if (!std::isfinite(d) || std::floor(d) != d || d < -limit || d >= limit) {
            fail(key, "is not an integer");
        }
        return v.toInteger();
    };
}

auto doubleReader(const QString &key)
{
    // Any number passes, whole or not; an integer that Qt stored as 64 bits is rounded to the
    // nearest double.
    return typedReader(key, &QJsonValue::isDouble, "is not a number",
                       [](const QJsonValue &v) { return v.toDouble(); });
}

auto objectReader(const QString &key)
{
    return typedReader(key, &QJsonValue::isObject, "is not an object",
                       [](const QJsonValue &v) { return v.toObject(); });
}

auto arrayReader(const QString &key)
{
    return typedReader(key, &QJsonValue::isArray, "is not an array",
                       [](const QJsonValue &v) { return v.toArray(); });
}

} // namespace

// Each public accessor builds a reader bound to its key, so a thrown JsonError names the member
// that failed.
QString requiredString(const QJsonObject &o, const QString &k)
{
    return readRequired<QString>(o, k, stringReader(k));
}
std::optional<QString> optionalString(const QJsonObject &o, const QString &k)
{
    return readOptional<QString>(o, k, stringReader(k));
}
bool requiredBool(const QJsonObject &o, const QString &k)
{
    return readRequired<bool>(o, k, boolReader(k));
}
std::optional<bool> optionalBool(const QJsonObject &o, const QString &k)
{
    return readOptional<bool>(o, k, boolReader(k));
}
qint64 requiredInt(const QJsonObject &o, const QString &k)
{
    // A string "5" throws "is not a number", and 5.5 throws "is not an integer".
    return readRequired<qint64>(o, k, intReader(k));
}
std::optional<qint64> optionalInt(const QJsonObject &o, const QString &k)
{
    return readOptional<qint64>(o, k, intReader(k));
}
double requiredDouble(const QJsonObject &o, const QString &k)
{
    return readRequired<double>(o, k, doubleReader(k));
}
std::optional<double> optionalDouble(const QJsonObject &o, const QString &k)
{
    return readOptional<double>(o, k, doubleReader(k));
}
QJsonObject requiredObject(const QJsonObject &o, const QString &k)
{
    return readRequired<QJsonObject>(o, k, objectReader(k));
}
std::optional<QJsonObject> optionalObject(const QJsonObject &o, const QString &k)
{
    return readOptional<QJsonObject>(o, k, objectReader(k));
}
QJsonArray requiredArray(const QJsonObject &o, const QString &k)
{
    return readRequired<QJsonArray>(o, k, arrayReader(k));
}
std::optional<QJsonArray> optionalArray(const QJsonObject &o, const QString &k)
{
    // A present member that is not an array throws even here, while an absent or null one gives
    // nullopt.
    return readOptional<QJsonArray>(o, k, arrayReader(k));
}

} // namespace Json
