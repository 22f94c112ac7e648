#pragma once

#include "Core/API/APIModels.h"
#include "Core/Security/HeldSecrets.h"
#include "Core/Security/KeychainStoring.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The signed-in session, kept in the secret store and reloaded once at construction. Main thread only.
// Each published value announces its changes; observeX() also hands a new observer the current value at once.
class SessionManager final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY isAuthenticatedChanged)
    // The optional texts read as an empty text when absent.
    Q_PROPERTY(QString userEmail READ userEmailText NOTIFY userEmailChanged)
    Q_PROPERTY(QString userID READ userIDText NOTIFY userIDChanged)
    Q_PROPERTY(QString storageErrorMessage READ storageErrorMessageText WRITE setStorageErrorMessageText
                   NOTIFY storageErrorMessageChanged)

public:
    // Reads the store before returning; an unreadable store leaves the session signed out with
    // storageErrorMessage set. Never throws.
    SessionManager(std::shared_ptr<KeychainStoring> keychain, QString service, QObject *parent = nullptr);

    // Stores the new token pair (and the subscription key, when one is passed) all or nothing, then publishes
    // the signed-in state. A failed token write restores the earlier tokens and is thrown; nothing is
    // published.
    void adopt(const AuthResponse &response, const std::optional<QString> &subscriptionKey);
    // Deletes every login-related account (failures ignored) and publishes the signed-out state.
    void clear();

    bool isAuthenticated() const { return m_isAuthenticated; }
    const std::optional<QString> &userEmail() const { return m_userEmail; }
    const std::optional<QString> &userID() const { return m_userID; }
    const std::optional<QString> &storageErrorMessage() const { return m_storageErrorMessage; }
    // Other objects may clear the warning once the user has seen it.
    void setStorageErrorMessage(std::optional<QString> message);

    const std::shared_ptr<KeychainStoring> &keychain() const { return m_keychain; }
    const QString &service() const { return m_service; }
    // The stored access token; an unreadable store, no entry and an empty entry all mean there is none.
    std::optional<QString> accessToken() const { return storedAccessToken(*m_keychain, m_service); }
    // The same for any store and service; safe on any thread, as the stores are.
    static std::optional<QString> storedAccessToken(KeychainStoring &keychain, const QString &service);

    // Calls fn with the current value now and with every change after it, until context is destroyed.
    QMetaObject::Connection observeIsAuthenticated(const QObject *context, std::function<void(bool)> fn);
    QMetaObject::Connection observeUserEmail(const QObject *context,
                                             std::function<void(const std::optional<QString> &)> fn);
    QMetaObject::Connection observeUserID(const QObject *context,
                                          std::function<void(const std::optional<QString> &)> fn);
    QMetaObject::Connection
    observeStorageErrorMessage(const QObject *context,
                               std::function<void(const std::optional<QString> &)> fn);

signals:
    void isAuthenticatedChanged();
    void userEmailChanged();
    void userIDChanged();
    void storageErrorMessageChanged();
    // The stored tokens were replaced or deleted (adopt() or clear()). A token refresh changes none of the
    // published values, so holders of work keyed by the access token listen to this.
    void tokensChanged();

private:
    void rehydrate();
    void persistToken(const std::optional<QString> &value, const QString &account);
    void holdTokens(const QString &accessToken, const QString &refreshToken);

    void setIsAuthenticated(bool value);
    void setUserEmail(std::optional<QString> value);
    void setUserID(std::optional<QString> value);

    QString userEmailText() const { return m_userEmail.value_or(QString()); }
    QString userIDText() const { return m_userID.value_or(QString()); }
    QString storageErrorMessageText() const { return m_storageErrorMessage.value_or(QString()); }
    void setStorageErrorMessageText(const QString &text);

    bool m_isAuthenticated = false;
    std::optional<QString> m_userEmail;
    std::optional<QString> m_userID;
    std::optional<QString> m_storageErrorMessage;
    const std::shared_ptr<KeychainStoring> m_keychain;
    const QString m_service;
    // The session's tokens, hidden from the log while they are its own.
    HeldSecret m_heldAccessToken;
    HeldSecret m_heldRefreshToken;
};
