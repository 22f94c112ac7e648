#include "Core/Security/KeychainEntries.h"

#include "Core/Utilities/Json.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace KeychainEntries {

QString entryKey(const QString &service, const QString &account)
{
    return service + QChar(0x1F) + account;
}

QByteArray encode(const QMap<QString, QString> &entries)
{
    QJsonObject object;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        object.insert(it.key(), it.value());
    }
    // A '/' byte can only stand inside a JSON string (and never inside a multi-byte UTF-8 sequence), so
    // escaping every one of them keeps the text valid and matches the files the client has always written.
    return QJsonDocument(object).toJson(QJsonDocument::Compact).replace('/', "\\/");
}

std::optional<QMap<QString, QString>> decode(const QByteArray &json)
{
    const auto object = Json::parseObject(json);
    if (!object) {
        return std::nullopt;
    }
    QMap<QString, QString> entries;
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        if (!it.value().isString()) {
            return std::nullopt;
        }
        entries.insert(it.key(), it.value().toString());
    }
    return entries;
}

std::optional<QByteArray> value(const QMap<QString, QString> &entries, const QString &service,
                                const QString &account)
{
    const auto it = entries.constFind(entryKey(service, account));
    if (it == entries.constEnd()) {
        return std::nullopt;
    }
    return fromBase64(it.value());
}

void setValue(QMap<QString, QString> &entries, const QString &service, const QString &account,
              const QByteArray &data)
{
    entries.insert(entryKey(service, account), toBase64(data));
}

std::optional<QByteArray> fromBase64(const QString &text)
{
    // Padding is required; Qt alone would accept a text without it.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    auto result = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return std::move(result.decoded);
}

QString toBase64(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64());
}

} // namespace KeychainEntries
