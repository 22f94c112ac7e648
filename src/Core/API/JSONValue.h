#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <map>
#include <utility>
#include <vector>

// Any JSON value, kept structurally so that integers and doubles stay apart (integer(1) != number(1.0)).
class JSONValue
{
public:
    // "boolean" because bool is taken by the language.
    enum class Kind { boolean, number, integer, string, array, object, null };

    JSONValue() = default; // null

    static JSONValue boolean(bool value);
    static JSONValue number(double value);
    static JSONValue integer(qint64 value);
    static JSONValue string(QString value);
    static JSONValue array(std::vector<JSONValue> elements);
    static JSONValue object(std::map<QString, JSONValue> members);
    static JSONValue null() { return {}; }

    Kind kind() const { return m_kind; }
    bool boolValue() const { return m_bool; }
    double numberValue() const { return m_number; }
    qint64 integerValue() const { return m_integer; }
    const QString &stringValue() const { return m_string; }
    const std::vector<JSONValue> &arrayValue() const { return m_array; }
    std::map<QString, JSONValue> objectValue() const;

    // Objects compare as unordered maps.
    bool operator==(const JSONValue &other) const;

    // Qt's parser keeps whole numbers in the 64-bit range as integers; every other number is a double.
    static JSONValue fromJson(const QJsonValue &value);
    QJsonValue toJson() const;
    // Compact JSON text of this value; a bare scalar is written on its own.
    QByteArray encoded() const;

private:
    Kind m_kind = Kind::null;
    bool m_bool = false;
    double m_number = 0;
    qint64 m_integer = 0;
    QString m_string;
    std::vector<JSONValue> m_array;
    // Sorted by name, names unique.
    std::vector<std::pair<QString, JSONValue>> m_object;
};
