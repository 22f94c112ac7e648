/*
 * Tests for SessionManager over a FailingKeychainStore, a store wrapper that can be told to fail
 * loads, saves to chosen accounts, or removals of them. The fixture reads and writes that store's
 * inner() directly to seed data and check results. Each test seeds the store and builds a session,
 * which reads the store when constructed. It then calls adopt or clear and checks both the stored
 * accounts and what the session publishes: isAuthenticated, userID, userEmail,
 * storageErrorMessage, signals and observer callbacks.
 */
#include "Core/Auth/SessionManager.h"
#include "Core/Security/EncryptedFileKeychainStore.h"
#include "Core/Security/KeychainStore.h"
#include "Core/Security/SecretRedactor.h"
#include "support/FailingKeychainStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace {

using Account = KeychainStore::Account;
const QString service = QStringLiteral("com.quorvane.client");

// The 3600 is passed through unchanged. An empty string for either token sends adopt down its
// deletion path, as EmptyTokensAreDeletedAndAnEmptyAccessTokenIsNotASession shows.
AuthResponse response(QString access, QString refresh, std::optional<AuthUser> user = std::nullopt)
{
    return AuthResponse{std::move(access), std::move(refresh), 3600, std::move(user)};
}

AuthUser user(QString id, std::optional<QString> email)
{
    return AuthUser{std::move(id), std::move(email)};
}

class SessionManagerTest : public testing::Test
{
protected:
    // Goes through inner() rather than the session, so seeding and checking never pass through
    // SessionManager itself.
    void put(const QString &account, const QString &value)
    {
        store->inner().saveString(value, service, account);
    }
    std::optional<QString> stored(const QString &account)
    {
        return store->inner().loadString(service, account);
    }
    // Builds a new session over whatever store currently points to, so tests that replace store
    // must call this afterwards. A second session over the same store stands for the next start of
    // the program.
    std::unique_ptr<SessionManager> makeSession() { return std::make_unique<SessionManager>(store, service); }

    // Shared with every session the fixture makes. Table-driven tests reassign it for each case so
    // one case's data never reaches the next.
    std::shared_ptr<FailingKeychainStore> store = std::make_shared<FailingKeychainStore>();
};

} // namespace

TEST_F(SessionManagerTest, RestoresWhatTheStoreHoldsAtConstruction)
{
    struct Case
    {
        const char *name;
        // An absent value means nothing is seeded under that account; an empty string is seeded as
        // a real, empty entry.
        std::optional<QString> accessToken, email, userID;
        bool signedIn;
    };
    // The third row shows that an empty stored access token counts as signed out while the stored
    // e-mail and ID are still published.
    const std::vector<Case> cases{
        {"full session", "tok", "a@b.c", "u1", true},
        {"token only", "tok", std::nullopt, std::nullopt, true},
        {"empty token keeps the identity but is signed out", "", "a@b.c", "u1", false},
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store per case: put would otherwise add to what the previous case left behind.
        store = std::make_shared<FailingKeychainStore>();
        if (c.accessToken) {
            put(Account::accessToken, *c.accessToken);
        }
        if (c.email) {
            put(Account::userEmail, *c.email);
        }
        if (c.userID) {
            put(Account::userID, *c.userID);
        }
        const auto session = makeSession();
        EXPECT_EQ(session->isAuthenticated(), c.signedIn);
        EXPECT_EQ(session->userEmail(), c.email);
        EXPECT_EQ(session->userID(), c.userID);
        // Reading a store that works, whatever it does or does not hold, sets no storage error.
        EXPECT_EQ(session->storageErrorMessage(), std::nullopt);
    }
}

TEST_F(SessionManagerTest, UnreadableStoreAtStartSignsOutAndReportsTheError)
{
    put(Account::accessToken, "tok");
    put(Account::userEmail, "a@b.c");
    // Loads fail only after seeding, so the data exists but cannot be read. At construction the
    // session therefore publishes signed out, no e-mail, and a non-empty error that the Qt
    // property reports too.
    store->failLoads();
    const auto session = makeSession();
    EXPECT_FALSE(session->isAuthenticated());
    EXPECT_EQ(session->userEmail(), std::nullopt);
    ASSERT_TRUE(session->storageErrorMessage().has_value());
    EXPECT_FALSE(session->storageErrorMessage()->isEmpty());
    EXPECT_EQ(session->property("storageErrorMessage").toString(), *session->storageErrorMessage());

    // A successful sign-in clears the warning; others may clear it too.
    store->heal();
    // Setting a message by hand just before adopt shows that a successful adopt clears any
    // message, not just the one set at startup.
    session->setStorageErrorMessage(QStringLiteral("still shown"));
    session->adopt(response("a2", "r2"), std::nullopt);
    EXPECT_EQ(session->storageErrorMessage(), std::nullopt);
}

TEST_F(SessionManagerTest, AdoptStoresTheTokensAndPublishesTheUser)
{
    const auto session = makeSession();
    QSignalSpy signedIn(session.get(), &SessionManager::isAuthenticatedChanged);
    // Passing a key stores it under subscriptionKey next to the tokens and the user's ID and
    // e-mail.
    session->adopt(response("acc", "ref", user("u1", "a@b.c")), QStringLiteral("key"));

    EXPECT_EQ(stored(Account::accessToken), "acc");
    EXPECT_EQ(stored(Account::refreshToken), "ref");
    EXPECT_EQ(stored(Account::subscriptionKey), "key");
    EXPECT_EQ(stored(Account::userID), "u1");
    EXPECT_EQ(stored(Account::userEmail), "a@b.c");
    EXPECT_TRUE(session->isAuthenticated());
    EXPECT_EQ(session->userID(), "u1");
    EXPECT_EQ(session->userEmail(), "a@b.c");
    // The first sign-in changes isAuthenticated once; the refresh below must leave this count at
    // 1.
    EXPECT_EQ(signedIn.count(), 1);

    // A refresh while signed in replaces the tokens and stays signed in; no key passed leaves the key alone.
    session->adopt(response("acc2", "ref2"), std::nullopt);
    EXPECT_EQ(stored(Account::accessToken), "acc2");
    EXPECT_EQ(stored(Account::refreshToken), "ref2");
    // A nullopt key is not written, so the key from the first adopt survives.
    EXPECT_EQ(stored(Account::subscriptionKey), "key");
    EXPECT_TRUE(session->isAuthenticated());
    EXPECT_EQ(signedIn.count(), 1);
}

TEST_F(SessionManagerTest, AFailedTokenWriteRestoresTheEarlierTokensAndPublishesNothing)
{
    struct Case
    {
        const char *name;
        bool hadSession;
        QString failingAccount;
        AuthResponse incoming;
        std::optional<QString> key;
        // When set, the case fails a removal instead of a save. It is used with an empty refresh
        // token, which adopt deletes rather than saves.
        bool failRemove = false;
    };
    const std::vector<Case> cases{
        {"refresh token save fails, earlier session",
         true,
         Account::refreshToken,
         response("new", "newR"),
         {}},
        {"refresh token save fails, no earlier session",
         false,
         Account::refreshToken,
         response("new", "newR"),
         {}},
        {"access token save fails", true, Account::accessToken, response("new", "newR"), {}},
        {"subscription key save fails", true, Account::subscriptionKey, response("new", "newR"), "newK"},
        {"empty refresh token's deletion fails", true, Account::refreshToken, response("new", ""), {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store = std::make_shared<FailingKeychainStore>();
        // With no earlier session no tokens are stored, so the rollback must leave them absent
        // rather than writing empty values.
        if (c.hadSession) {
            put(Account::accessToken, "oldA");
            put(Account::refreshToken, "oldR");
            put(Account::subscriptionKey, "oldK");
        }
        // Seeded in every case so that the unchanged value and the zero userIDChanged count show
        // no identity was written or published.
        put(Account::userID, "oldU");
        const auto session = makeSession();
        QSignalSpy published(session.get(), &SessionManager::isAuthenticatedChanged);
        QSignalSpy userPublished(session.get(), &SessionManager::userIDChanged);
        // The restore of the failing account fails as well; the others must still be put back.
        if (c.failRemove) {
            store->failRemovesOf(c.failingAccount);
        } else {
            store->failSavesTo(c.failingAccount);
        }

        // The write fails, adopt throws KeychainError, and every account it touched is put back as
        // it was before the call.
        EXPECT_THROW(session->adopt(c.incoming, c.key), KeychainError);

        // Gives the seeded value when there was a session and nullopt otherwise. For the second
        // row this means every token account must be absent afterwards.
        const auto old = [&](const char *value) {
            return c.hadSession ? std::optional<QString>(value) : std::nullopt;
        };
        EXPECT_EQ(stored(Account::accessToken), old("oldA"));
        EXPECT_EQ(stored(Account::refreshToken), old("oldR"));
        EXPECT_EQ(stored(Account::subscriptionKey), old("oldK"));
        EXPECT_EQ(stored(Account::userID), "oldU");
        // The session keeps publishing what it restored at construction.
        EXPECT_EQ(session->isAuthenticated(), c.hadSession);
        EXPECT_EQ(published.count(), 0);
        EXPECT_EQ(userPublished.count(), 0);
    }
}

TEST_F(SessionManagerTest, AdoptWritesNothingWhenTheSnapshotCannotBeRead)
{
    const auto session = makeSession();
    // Loads fail only after construction, so the session starts cleanly. adopt first reads the
    // current values to keep for rollback, and when that read fails it throws before writing
    // anything, as the empty writeLog shows.
    store->failLoads();
    EXPECT_THROW(session->adopt(response("a", "r"), std::nullopt), KeychainError);
    EXPECT_TRUE(store->writeLog().isEmpty());
    EXPECT_FALSE(session->isAuthenticated());
}

TEST_F(SessionManagerTest, IdentityWritesAreBestEffortAndAbsentIdentityKeepsTheStoredOne)
{
    put(Account::userID, "oldU");
    put(Account::userEmail, "old@b.c");
    const auto session = makeSession();

    // Failed identity writes do not undo the sign-in.
    store->failSavesTo(Account::userID);
    // With both identity saves failing, adopt still succeeds: the tokens are written and the user
    // ID is published from the response.
    store->failSavesTo(Account::userEmail);
    session->adopt(response("a", "r", user("u2", "new@b.c")), std::nullopt);
    EXPECT_TRUE(session->isAuthenticated());
    EXPECT_EQ(session->userID(), "u2");
    EXPECT_EQ(stored(Account::accessToken), "a");
    // The published ID comes from the response, while the store keeps its old value because the
    // save failed.
    EXPECT_EQ(stored(Account::userID), "oldU");
    store->heal();

    // No user, or a user without an e-mail: published as absent, the stored values stay for the next start.
    session->adopt(response("a2", "r2", user("u3", std::nullopt)), std::nullopt);
    EXPECT_EQ(session->userEmail(), std::nullopt);
    // A user without an e-mail writes its ID, publishes no e-mail, and leaves the stored e-mail as
    // it was.
    EXPECT_EQ(stored(Account::userID), "u3");
    session->adopt(response("a3", "r3"), std::nullopt);
    EXPECT_EQ(session->userID(), std::nullopt);
    EXPECT_EQ(session->userEmail(), std::nullopt);
    const auto restarted = makeSession();
    EXPECT_EQ(restarted->userID(), "u3");
    EXPECT_EQ(restarted->userEmail(), "old@b.c");
}

TEST_F(SessionManagerTest, EmptyTokensAreDeletedAndAnEmptyAccessTokenIsNotASession)
{
    put(Account::refreshToken, "oldR");
    const auto session = makeSession();
    session->adopt(response("acc", ""), std::nullopt);
    // An empty refresh token removes the stored one, while the non-empty access token keeps the
    // session signed in.
    EXPECT_EQ(stored(Account::refreshToken), std::nullopt);
    EXPECT_TRUE(session->isAuthenticated());

    // The session publishes what the next start would restore: no access token, not signed in.
    session->adopt(response("", "ref"), std::nullopt);
    EXPECT_EQ(stored(Account::accessToken), std::nullopt);
    EXPECT_EQ(stored(Account::refreshToken), "ref");
    EXPECT_FALSE(session->isAuthenticated());
    // A new session over the same store must agree with the live one.
    EXPECT_EQ(makeSession()->isAuthenticated(), session->isAuthenticated());
}

// The tokens are hidden from the log from the moment the session knows them until it lets them go.
TEST_F(SessionManagerTest, TheSessionsTokensAreHiddenFromTheLogWhileItHoldsThem)
{
    // SecretRedactor is used statically, so these checks observe whatever secrets the session has
    // registered with it.
    const auto redacted = [](const char *text) {
        return SecretRedactor::redactString(QString::fromUtf8(text));
    };
    const char *line = "a acc-stored r ref-stored a acc-new r ref-new";
    put(Account::accessToken, "acc-stored");
    put(Account::refreshToken, "ref-stored");
    auto session = makeSession();
    // Tokens restored at construction are hidden at once; tokens the session has not seen yet stay
    // readable.
    EXPECT_EQ(redacted(line), "a REDACTED r REDACTED a acc-new r ref-new");

    session->adopt(response("acc-new", "ref-new"), std::nullopt);
    // adopt replaces the registered secrets: the old stored tokens become readable again and the
    // new ones are hidden.
    EXPECT_EQ(redacted(line), "a acc-stored r ref-stored a REDACTED r REDACTED");

    session->clear();
    // clear lets go of the tokens, so the line comes back unchanged.
    EXPECT_EQ(redacted(line), line);

    session->adopt(response("acc-new", "ref-new"), std::nullopt);
    // Destroying the session lets its tokens go as well.
    session.reset();
    EXPECT_EQ(redacted(line), line);
}

TEST_F(SessionManagerTest, ClearDeletesTheLoginAccountsEvenWhenOneDeletionFails)
{
    const QStringList all{Account::accessToken, Account::refreshToken,  Account::subscriptionKey,
                          Account::userEmail,   Account::userID,        Account::lastProfileID,
                          Account::deviceID,    Account::clashAPISecret};
    for (const QString &account : all) {
        put(account, "v-" + account);
    }
    const auto session = makeSession();
    ASSERT_TRUE(session->isAuthenticated());
    // Makes the removal of one login account fail in the middle of clear.
    store->failRemovesOf(Account::refreshToken);

    session->clear();

    // clear attempts six removals in this order, the five login accounts and the last profile ID.
    // The failed refresh-token removal is still logged, and the removals after it still run.
    // deviceID and clashAPISecret are never touched.
    EXPECT_EQ(store->writeLog(), (QStringList{"remove auth.access_token", "remove auth.refresh_token",
                                              "remove auth.subscription_key", "remove auth.user_email",
                                              "remove auth.user_id", "remove config.last_profile_id"}));
    EXPECT_EQ(stored(Account::refreshToken), "v-auth.refresh_token");
    EXPECT_EQ(stored(Account::accessToken), std::nullopt);
    EXPECT_EQ(stored(Account::lastProfileID), std::nullopt);
    EXPECT_EQ(stored(Account::deviceID), "v-device.id");
    EXPECT_EQ(stored(Account::clashAPISecret), "v-tunnel.clash_api_secret");
    // The published state is signed out and empty even though one account could not be removed.
    EXPECT_FALSE(session->isAuthenticated());
    EXPECT_EQ(session->userEmail(), std::nullopt);
    EXPECT_EQ(session->userID(), std::nullopt);
}

TEST_F(SessionManagerTest, ObserversSeeTheCurrentValueAtOnceAndThenEveryChange)
{
    put(Account::userEmail, "a@b.c");
    const auto session = makeSession();
    auto context = std::make_unique<QObject>();
    std::vector<bool> signedIn;
    std::vector<std::optional<QString>> emails;
    // Each observe call runs its callback once at once with the current value, then again on each
    // change while context lives.
    session->observeIsAuthenticated(context.get(), [&](bool value) { signedIn.push_back(value); });
    session->observeUserEmail(context.get(),
                              [&](const std::optional<QString> &value) { emails.push_back(value); });
    EXPECT_EQ(signedIn, std::vector<bool>{false});
    EXPECT_EQ(emails, std::vector<std::optional<QString>>{"a@b.c"});

    session->adopt(response("a", "r", user("u", "new@b.c")), std::nullopt);
    session->clear();
    // adopt brings true and the new e-mail, clear brings false and no e-mail, each once.
    EXPECT_EQ(signedIn, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(emails, (std::vector<std::optional<QString>>{"a@b.c", "new@b.c", std::nullopt}));

    // The observation ends with its context.
    context.reset();
    // This adopt would turn isAuthenticated from false to true, so the unchanged size shows the
    // callback is gone.
    session->adopt(response("a", "r"), std::nullopt);
    EXPECT_EQ(signedIn.size(), 3u);
}

TEST_F(SessionManagerTest, AnUnreadableStoreFileIsMovedAsideAndTheNextStartIsClean)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secrets.dat"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 64 arbitrary bytes, which the encrypted store cannot read as a valid file.
        file.write(QByteArray(64, 'x'));
    }
    // A fixed key, used by both stores below so the second start differs from the first only in
    // which file is present.
    const SymmetricKey key(QByteArray(SymmetricKey::byteCount, '\x07'));

    const auto first =
        std::make_unique<SessionManager>(std::make_shared<EncryptedFileKeychainStore>(path, key), service);
    EXPECT_FALSE(first->isAuthenticated());
    ASSERT_TRUE(first->storageErrorMessage().has_value());
    EXPECT_FALSE(first->storageErrorMessage()->isEmpty());
    // The unreadable file is renamed aside with a .corrupt. suffix, and exactly one such file
    // exists.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("secrets.dat.corrupt.*")}, QDir::Files).size(), 1);

    const auto second =
        std::make_unique<SessionManager>(std::make_shared<EncryptedFileKeychainStore>(path, key), service);
    // With the bad file moved aside, the next start finds no file and reports no error.
    EXPECT_EQ(second->storageErrorMessage(), std::nullopt);
    EXPECT_FALSE(second->isAuthenticated());
}

TEST_F(SessionManagerTest, EveryTokenChangeIsAnnouncedWithTheNewTokenAlreadyStored)
{
    const auto session = makeSession();
    std::vector<std::optional<QString>> seen;
    QObject::connect(session.get(), &SessionManager::tokensChanged,
                     [&] { seen.push_back(session->accessToken()); });

    session->adopt(response("acc", "ref", user("u1", "a@b.c")), std::nullopt);
    // A refresh publishes no other change: this announcement is the only sign of it.
    QSignalSpy published(session.get(), &SessionManager::isAuthenticatedChanged);
    session->adopt(response("acc2", "ref2", user("u1", "a@b.c")), std::nullopt);
    EXPECT_EQ(published.count(), 0);

    store->failSavesTo(Account::accessToken);
    // The failed write emits no tokensChanged, so acc3 never appears in seen.
    EXPECT_THROW(session->adopt(response("acc3", "ref3"), std::nullopt), KeychainError);
    store->heal();

    session->clear();
    // The first adopt, the refresh, and clear each announce once.
    EXPECT_EQ(seen, (std::vector<std::optional<QString>>{"acc", "acc2", std::nullopt}));
}

TEST_F(SessionManagerTest, TheAccessTokenIsNoneWhenAbsentEmptyOrUnreadable)
{
    const auto session = makeSession();
    EXPECT_EQ(session->accessToken(), std::nullopt);
    // accessToken reads the store on every call instead of caching, so values put after
    // construction show up. An empty entry reads as nullopt.
    put(Account::accessToken, "");
    EXPECT_EQ(session->accessToken(), std::nullopt);
    put(Account::accessToken, "tok");
    EXPECT_EQ(session->accessToken(), "tok");
    store->failLoads();
    // A load failure yields nullopt here instead of throwing.
    EXPECT_EQ(session->accessToken(), std::nullopt);
}
