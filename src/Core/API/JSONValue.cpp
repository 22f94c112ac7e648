/*
 * Builds, compares and converts JSON values that keep integers apart from doubles. Each named
 * factory sets the kind and the one matching field, and leaves the other fields at their defaults.
 * fromJson walks a Qt value recursively into this form, toJson walks back the same way, and
 * encoded writes text through toJson. Object members live in a vector sorted by name. The
 * factories fill it from a std::map, and fromJson fills it from QJsonObject's own ordered
 * iteration, so plain vector equality matches map equality.
 */
#include "Core/API/JSONValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

JSONValue JSONValue::boolean(bool value)
{
    JSONValue v;
    v.m_kind = Kind::boolean;
    v.m_bool = value;
    return v;
}

JSONValue JSONValue::number(double value)
{
    JSONValue v;
    v.m_kind = Kind::number;
    v.m_number = value;
    return v;
}

JSONValue JSONValue::integer(qint64 value)
{
    JSONValue v;
    v.m_kind = Kind::integer;
    v.m_integer = value;
    return v;
}

JSONValue JSONValue::string(QString value)
{
    JSONValue v;
    v.m_kind = Kind::string;
    v.m_string = std::move(value);
    return v;
}

JSONValue JSONValue::array(std::vector<JSONValue> elements)
{
    JSONValue v;
    v.m_kind = Kind::array;
    v.m_array = std::move(elements);
    return v;
}

JSONValue JSONValue::object(std::map<QString, JSONValue> members)
{
    JSONValue v;
    v.m_kind = Kind::object;
    // The std::map is already sorted with unique keys, so copying it in order keeps m_object's
    // invariant; the values are moved out of the by-value parameter.
    v.m_object.reserve(members.size());
    for (auto &[name, value] : members) {
        v.m_object.emplace_back(name, std::move(value));
    }
    return v;
}

std::map<QString, JSONValue> JSONValue::objectValue() const
{
    // Builds a fresh map from the sorted pairs on every call, so callers that look up several
    // members should keep the result.
    return {m_object.begin(), m_object.end()};
}

bool JSONValue::operator==(const JSONValue &other) const
{
    // Different kinds never compare equal, so integer(1) and number(1.0) differ even though their
    // numbers match.
    if (m_kind != other.m_kind) {
        return false;
    }
    switch (m_kind) {
    case Kind::boolean:
        return m_bool == other.m_bool;
    case Kind::number:
        return m_number == other.m_number;
    case Kind::integer:
        return m_integer == other.m_integer;
    case Kind::string:
        return m_string == other.m_string;
    case Kind::array:
        return m_array == other.m_array;
    case Kind::object:
        // Pairwise vector comparison acts as unordered map equality only because both sides are
        // sorted by name with unique names.
        return m_object == other.m_object;
    case Kind::null:
        return true;
    }
    return false;
}

JSONValue JSONValue::fromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return null();
    case QJsonValue::Bool:
        return boolean(value.toBool());
    case QJsonValue::Double:
        // Qt's variant for a Double value reports LongLong when the parsed number was kept as an
        // integer; for example 42 becomes integer(42) while 1.5 becomes number(1.5).
        if (value.toVariant().typeId() == QMetaType::LongLong) {
            return integer(value.toInteger());
        }
        return number(value.toDouble());
    case QJsonValue::String:
        return string(value.toString());
    case QJsonValue::Array: {
        const QJsonArray source = value.toArray();
        std::vector<JSONValue> elements;
        elements.reserve(source.size());
        for (const QJsonValue &element : source) {
            elements.push_back(fromJson(element));
        }
        return array(std::move(elements));
    }
    case QJsonValue::Object: {
        const QJsonObject source = value.toObject();
        JSONValue v;
        v.m_kind = Kind::object;
        // QJsonObject iterates in key order with unique keys already.
        for (auto it = source.begin(); it != source.end(); ++it) {
            v.m_object.emplace_back(it.key(), fromJson(it.value()));
        }
        return v;
    }
    }
    // Reached only for a type the switch does not list.
    return null();
}

QJsonValue JSONValue::toJson() const
{
    switch (m_kind) {
    case Kind::boolean:
        return m_bool;
    case Kind::number:
        return m_number;
    case Kind::integer:
        return m_integer;
    case Kind::string:
        return m_string;
    case Kind::array: {
        QJsonArray out;
        for (const JSONValue &element : m_array) {
            out.append(element.toJson());
        }
        return out;
    }
    case Kind::object: {
        QJsonObject out;
        for (const auto &[name, value] : m_object) {
            out.insert(name, value.toJson());
        }
        return out;
    }
    case Kind::null:
        break;
    }
    // Null, plus any kind the switch does not return for.
    return QJsonValue(QJsonValue::Null);
}

QByteArray JSONValue::encoded() const
{
    // QJsonDocument holds only objects and arrays: write the value as a one-element array and unwrap it.
    const QByteArray wrapped = QJsonDocument(QJsonArray{toJson()}).toJson(QJsonDocument::Compact);
    // Drops the enclosing brackets of the one-element array, so [true] gives true and ["a"] gives
    // "a".
    return wrapped.mid(1, wrapped.size() - 2);
}
