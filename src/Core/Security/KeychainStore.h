#pragma once

#include "Core/Security/KeychainStoring.h"

// The desktop's system keychain: the Secret Service (GNOME Keyring, KWallet), through libsecret. Entries are
// items whose "service" and "account" attributes name them. Not used by the running client.
class KeychainStore final : public KeychainStoring
{
public:
    // The accounts the client keeps under its service name.
    struct Account
    {
        static inline const QString deviceID = QStringLiteral("device.id");
        static inline const QString accessToken = QStringLiteral("auth.access_token");
        static inline const QString refreshToken = QStringLiteral("auth.refresh_token");
        static inline const QString subscriptionKey = QStringLiteral("auth.subscription_key");
        static inline const QString userID = QStringLiteral("auth.user_id");
        static inline const QString userEmail = QStringLiteral("auth.user_email");
        static inline const QString lastProfileID = QStringLiteral("config.last_profile_id");
        static inline const QString clashAPISecret = QStringLiteral("tunnel.clash_api_secret");

        // The accounts sign-out deletes, in order; the device identifier and the engine secret survive it.
        static QStringList allLoginRelated()
        {
            return {accessToken, refreshToken, subscriptionKey, userEmail, userID, lastProfileID};
        }
    };

    // Status codes in KeychainError::unhandled, kept to the numbers the system keychain uses elsewhere.
    static constexpr std::int32_t errSecItemNotFound = -25300;
    static constexpr std::int32_t errSecNotAvailable = -25291;          // no Secret Service reachable
    static constexpr std::int32_t errSecInteractionNotAllowed = -25308; // the collection is locked
    static constexpr std::int32_t errSecUserCanceled = -128;            // an unlock prompt was dismissed
    static constexpr std::int32_t errSecInternalComponent = -2070;      // any other failure

    // accessibility: the collection alias new items go to ("default" is the user's login keyring,
    // "session" a collection that lives until logout).
    explicit KeychainStore(QString accessibility = QStringLiteral("default"));

    void save(const QByteArray &data, const QString &service, const QString &account) override;
    std::optional<QByteArray> load(const QString &service, const QString &account) override;
    void remove(const QString &service, const QString &account) override;

    const QString &accessibility() const { return m_accessibility; }

private:
    QString m_accessibility;
};
