/*
 * Adds the secret-store interface's shared text helpers, which pass strings through the byte-level
 * load and save as UTF-8. It also builds KeychainError's fixed user-facing sentence.
 */
#include "Core/Security/KeychainStoring.h"
#include "Core/Utilities/Utf8.h"

#include "Core/Security/KeychainEntries.h"

QString KeychainError::description() const
{
    switch (m_kind) {
    case Kind::unhandled:
        return QStringLiteral("The operation couldn\u2019t be completed. (KeychainError.unhandled(%1))")
            .arg(m_status);
    case Kind::unexpectedData:
        break;
    }
    return QStringLiteral("The operation couldn\u2019t be completed. (KeychainError.unexpectedData)");
}

QMap<QString, QString> KeychainStoring::loadStrings(const QString &service, const QStringList &accounts)
{
    QMap<QString, QString> result;
    for (const QString &account : accounts) {
        // An absent entry and invalid UTF-8 both come back as nullopt, so both are skipped. An
        // error thrown by load stops the loop.
        if (auto text = loadString(service, account)) {
            result.insert(account, std::move(*text));
        }
    }
    return result;
}

std::optional<QString> KeychainStoring::loadString(const QString &service, const QString &account)
{
    const auto data = load(service, account);
    if (!data) {
        return std::nullopt;
    }
    // Strict decoding, so malformed bytes yield nullopt rather than replacement characters.
    return strictUtf8(*data);
}

void KeychainStoring::saveString(const QString &value, const QString &service, const QString &account)
{
    save(value.toUtf8(), service, account);
}
