#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// What the file-based stores share: how an entry is keyed and how the whole map of entries is written.
namespace KeychainEntries {

// service + U+001F + account, used exactly as passed in (no escaping).
QString entryKey(const QString &service, const QString &account);

// The JSON object of entry keys to standard base64 texts: compact, with each slash escaped as "\/".
QByteArray encode(const QMap<QString, QString> &entries);
// Any JSON object whose values are all texts; nullopt for anything else.
std::optional<QMap<QString, QString>> decode(const QByteArray &json);

// The entry's bytes in a decoded map; nullopt when it has none or its value is not valid base64.
std::optional<QByteArray> value(const QMap<QString, QString> &entries, const QString &service,
                                const QString &account);
// Stores the bytes under the entry's key, as base64.
void setValue(QMap<QString, QString> &entries, const QString &service, const QString &account,
              const QByteArray &data);

// Standard base64 with padding; nullopt when the text is not valid base64.
std::optional<QByteArray> fromBase64(const QString &text);
QString toBase64(const QByteArray &data);

} // namespace KeychainEntries
