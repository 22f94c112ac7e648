#pragma once

#include "Core/Concurrency/ErrorBase.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// A strict layer over Qt JSON: typed member readers that fail on a wrong type instead of
// converting, and the few predicates the client's JSON rules use.
namespace Json {

// Thrown by the readers: the member's name and what was wrong.
class JsonError final : public ErrorBase
{
public:
    explicit JsonError(QString message) : m_message(std::move(message)) {}
    QString description() const override { return m_message; }

private:
    QString m_message;
};

// Every JSON that comes from outside enters through these. The whole document must be strict RFC 8259 JSON
// in valid UTF-8 before Qt's parser sees it: Qt's parser alone accepts invalid escapes (and changes the
// string), raw control characters and malformed numbers.

// An object or array document; a null document when the bytes are refused, with the reason in error.
QJsonDocument parseDocument(const QByteArray &bytes, QString *error = nullptr);
// Parses bytes that must hold one JSON value of any kind (a bare scalar included); nullopt otherwise.
std::optional<QJsonValue> parseValue(const QByteArray &bytes);
// Parses bytes that must hold a JSON object; nullopt otherwise.
std::optional<QJsonObject> parseObject(const QByteArray &bytes);

// Boolean true, or a number equal to 1.
bool isTrue(const QJsonValue &value);
// The array when every element is an object (an empty array included); nullopt otherwise.
std::optional<QJsonArray> arrayOfObjects(const QJsonValue &value);

// Compact output with the members of every object in sorted order (Qt keeps them sorted).
QByteArray compactSorted(const QJsonObject &object);
QByteArray compactSorted(const QJsonArray &array);

// Member readers. "required" throws JsonError when the member is absent, null or of another type;
// "optional" gives nullopt when it is absent or null and throws when it has another type.
QString requiredString(const QJsonObject &object, const QString &key);
std::optional<QString> optionalString(const QJsonObject &object, const QString &key);
bool requiredBool(const QJsonObject &object, const QString &key);
std::optional<bool> optionalBool(const QJsonObject &object, const QString &key);
// Integers must be whole numbers within the 64-bit range.
qint64 requiredInt(const QJsonObject &object, const QString &key);
std::optional<qint64> optionalInt(const QJsonObject &object, const QString &key);
double requiredDouble(const QJsonObject &object, const QString &key);
std::optional<double> optionalDouble(const QJsonObject &object, const QString &key);
QJsonObject requiredObject(const QJsonObject &object, const QString &key);
std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key);
QJsonArray requiredArray(const QJsonObject &object, const QString &key);
std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key);

} // namespace Json
