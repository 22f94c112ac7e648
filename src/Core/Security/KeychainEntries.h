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

// Standard base64 with padding; nullopt when the text is not valid base64.
std::optional<QByteArray> fromBase64(const QString &text);
QString toBase64(const QByteArray &data);

// The text when bytes are valid UTF-8; nullopt otherwise.
std::optional<QString> strictUtf8(const QByteArray &bytes);

} // namespace KeychainEntries
