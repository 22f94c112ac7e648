/*
 * Keeps the signed-in session in the secret store and mirrors it into published values. The
 * constructor reloads everything once through rehydrate. adopt writes a new token pair and rolls
 * back to a snapshot if a write fails; clear deletes every login-related account. After storing,
 * both hold the tokens in memory, update the published values through setters that emit only on a
 * real change, and emit tokensChanged. Each observe method calls the observer once immediately and
 * then connects it, so no observer misses the current value.
 */
#include "Core/Auth/SessionManager.h"

#include "Core/Security/KeychainStore.h"

#include <exception>

namespace {

using Account = KeychainStore::Account;

// The platform's description of whatever the store threw; never empty, since it is shown to the user.
QString describeStoreError(const std::exception_ptr &error)
{
    // An empty description is replaced with a fixed sentence. An empty message could not be told
    // apart from no message through the text property.
    QString text = describeException(error);
    if (text.isEmpty()) {
        text = QStringLiteral("The operation couldn\u2019t be completed.");
    }
    return text;
}

} // namespace

SessionManager::SessionManager(std::shared_ptr<KeychainStoring> keychain, QString service, QObject *parent)
    : QObject(parent), m_keychain(std::move(keychain)), m_service(std::move(service))
{
    // Runs before any observer can connect, so the change signals emitted here reach no one.
    rehydrate();
}

void SessionManager::rehydrate()
{
    QMap<QString, QString> stored;
    try {
        // One read covers all four accounts. A missing email or ID becomes nullopt, while a
        // missing token reads as an empty text through value().
        stored = m_keychain->loadStrings(
            m_service, {Account::accessToken, Account::refreshToken, Account::userEmail, Account::userID});
    } catch (...) {
        // An unreadable store file has been moved aside by the store by now; the next read finds it empty.
        setStorageErrorMessage(describeStoreError(std::current_exception()));
        setUserEmail(std::nullopt);
        setUserID(std::nullopt);
        setIsAuthenticated(false);
        return;
    }
    setStorageErrorMessage(std::nullopt);
    setUserEmail(stored.contains(Account::userEmail) ? std::optional(stored.value(Account::userEmail))
                                                     : std::nullopt);
    setUserID(stored.contains(Account::userID) ? std::optional(stored.value(Account::userID)) : std::nullopt);
    holdTokens(stored.value(Account::accessToken), stored.value(Account::refreshToken));
    // Signed in only with a non-empty access token; a stored refresh token alone still leaves the
    // session signed out.
    setIsAuthenticated(!stored.value(Account::accessToken).isEmpty());
}

void SessionManager::holdTokens(const QString &accessToken, const QString &refreshToken)
{
    m_heldAccessToken.hold(accessToken);
    m_heldRefreshToken.hold(refreshToken);
}

void SessionManager::persistToken(const std::optional<QString> &value, const QString &account)
{
    // An absent or empty value deletes the account instead of writing an empty entry, so later
    // reads find no entry at all.
    if (value && !value->isEmpty()) {
        m_keychain->saveString(*value, m_service, account);
    } else {
        m_keychain->remove(m_service, account);
    }
}

void SessionManager::adopt(const AuthResponse &response, const std::optional<QString> &subscriptionKey)
{
    // The subscription key joins the snapshot only when it will be written, so the rollback never
    // touches a key this call leaves alone.
    QStringList rollbackAccounts{Account::accessToken, Account::refreshToken};
    if (subscriptionKey) {
        rollbackAccounts.append(Account::subscriptionKey);
    }
    // Nothing is written when the snapshot cannot be taken.
    const QMap<QString, QString> snapshot = m_keychain->loadStrings(m_service, rollbackAccounts);

    try {
        persistToken(response.accessToken, Account::accessToken);
        persistToken(response.refreshToken, Account::refreshToken);
        if (subscriptionKey) {
            persistToken(*subscriptionKey, Account::subscriptionKey);
        }
    } catch (...) {
        // Best effort: every account is put back even when one of the restores fails too.
        for (const QString &account : rollbackAccounts) {
            try {
                // An account missing from the snapshot had no entry before, so restoring it means
                // removing whatever the failed write left behind.
                if (snapshot.contains(account)) {
                    m_keychain->saveString(snapshot.value(account), m_service, account);
                } else {
                    m_keychain->remove(m_service, account);
                }
            } catch (...) {
            }
        }
        // Rethrows the original write failure, not a restore failure, and leaves before any
        // published value or held token changes.
        throw;
    }

    // The identity only labels the session; losing it must not undo a sign-in.
    if (response.user) {
        try {
            m_keychain->saveString(response.user->id, m_service, Account::userID);
        } catch (...) {
        }
        if (response.user->email) {
            try {
                m_keychain->saveString(*response.user->email, m_service, Account::userEmail);
            } catch (...) {
            }
        }
    }

    holdTokens(response.accessToken, response.refreshToken);
    // With no user in the response, both ID and email become nullopt, so the previous user's
    // identity is not left on display.
    setUserID(response.user ? std::optional(response.user->id) : std::nullopt);
    setUserEmail(response.user ? response.user->email : std::nullopt);
    setStorageErrorMessage(std::nullopt);
    // Signed in only with a token to send: the next start would count an empty one as signed out.
    setIsAuthenticated(!response.accessToken.isEmpty());
    emit tokensChanged();
}

void SessionManager::clear()
{
    // Each removal is tried on its own, so one failure does not stop the rest, and the in-memory
    // state is signed out either way.
    for (const QString &account : Account::allLoginRelated()) {
        try {
            m_keychain->remove(m_service, account);
        } catch (...) {
        }
    }
    holdTokens({}, {});
    setUserEmail(std::nullopt);
    setUserID(std::nullopt);
    setStorageErrorMessage(std::nullopt);
    setIsAuthenticated(false);
    emit tokensChanged();
}

std::optional<QString> SessionManager::storedAccessToken(KeychainStoring &keychain, const QString &service)
{
    try {
        auto token = keychain.loadString(service, Account::accessToken);
        if (token && !token->isEmpty()) {
            return token;
        }
    } catch (...) {
    }
    return std::nullopt;
}

void SessionManager::setIsAuthenticated(bool value)
{
    if (m_isAuthenticated != value) {
        m_isAuthenticated = value;
        emit isAuthenticatedChanged();
    }
}

void SessionManager::setUserEmail(std::optional<QString> value)
{
    if (m_userEmail != value) {
        m_userEmail = std::move(value);
        emit userEmailChanged();
    }
}

void SessionManager::setUserID(std::optional<QString> value)
{
    if (m_userID != value) {
        m_userID = std::move(value);
        emit userIDChanged();
    }
}

void SessionManager::setStorageErrorMessage(std::optional<QString> message)
{
    if (m_storageErrorMessage != message) {
        m_storageErrorMessage = std::move(message);
        emit storageErrorMessageChanged();
    }
}

void SessionManager::setStorageErrorMessageText(const QString &text)
{
    // An empty text written through the property clears the message, just as an absent message
    // reads back as empty.
    setStorageErrorMessage(text.isEmpty() ? std::nullopt : std::optional(text));
}

QMetaObject::Connection SessionManager::observeIsAuthenticated(const QObject *context,
                                                               std::function<void(bool)> fn)
{
    // fn is called with the current value before it is moved into the connection, which Qt drops
    // when context or this object is destroyed.
    fn(m_isAuthenticated);
    return connect(this, &SessionManager::isAuthenticatedChanged, context,
                   [this, fn = std::move(fn)] { fn(m_isAuthenticated); });
}

QMetaObject::Connection
SessionManager::observeUserEmail(const QObject *context,
                                 std::function<void(const std::optional<QString> &)> fn)
{
    fn(m_userEmail);
    return connect(this, &SessionManager::userEmailChanged, context,
                   [this, fn = std::move(fn)] { fn(m_userEmail); });
}

QMetaObject::Connection SessionManager::observeUserID(const QObject *context,
                                                      std::function<void(const std::optional<QString> &)> fn)
{
    fn(m_userID);
    return connect(this, &SessionManager::userIDChanged, context,
                   [this, fn = std::move(fn)] { fn(m_userID); });
}

QMetaObject::Connection
SessionManager::observeStorageErrorMessage(const QObject *context,
                                           std::function<void(const std::optional<QString> &)> fn)
{
    fn(m_storageErrorMessage);
    return connect(this, &SessionManager::storageErrorMessageChanged, context,
                   [this, fn = std::move(fn)] { fn(m_storageErrorMessage); });
}
