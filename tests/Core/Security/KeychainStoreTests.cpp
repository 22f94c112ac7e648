/*
 * Tests KeychainStore against a real Secret Service on the session D-Bus, and checks the fixed
 * list of login accounts. The fixture skips unless QV_SECRET_SERVICE_TEST is set, and gives each
 * run a unique service name. itemCount queries the service's SearchItems directly, so a test can
 * check that saving an existing item updates it instead of adding a second one.
 */
#include "Core/Security/KeychainStore.h"
#include "Core/Utilities/Uuid.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>

#include <gtest/gtest.h>

// These run against a real Secret Service: the bus test starts a throwaway keyring on a private session
// bus and sets QV_SECRET_SERVICE_TEST. In the plain test run they are skipped.

namespace {

using Attributes = QMap<QString, QString>;

// Items carrying these attributes, asked of the Secret Service directly rather than through libsecret.
qsizetype itemCount(const QString &service, const QString &account)
{
    // The attribute map must be registered before it can be marshalled as a D-Bus dictionary of
    // strings.
    qDBusRegisterMetaType<Attributes>();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    call << QVariant::fromValue(
        Attributes{{QStringLiteral("service"), service}, {QStringLiteral("account"), account}});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    // -1 marks a failed or malformed reply, which none of the expected counts can match.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        return -1;
    }
    qsizetype count = 0;
    // SearchItems returns unlocked and locked item paths as two lists; summing them counts
    // matching items whether or not they are locked.
    for (const QVariant &list : reply.arguments()) {
        count += qdbus_cast<QList<QDBusObjectPath>>(list.value<QDBusArgument>()).size();
    }
    return count;
}

class KeychainStoreSecretService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QV_SECRET_SERVICE_TEST")) {
            GTEST_SKIP() << "needs the throwaway keyring of the bus test";
        }
    }

    // A fresh service name, so runs never see each other's items.
    const QString service = QStringLiteral("com.quorvane.client.test.") + newUuidString();
};

} // namespace

TEST_F(KeychainStoreSecretService, SavesUpdatesInPlaceLoadsAndDeletes)
{
    KeychainStore store;
    const QString account = QStringLiteral("auth.access_token");
    EXPECT_EQ(store.load(service, account), std::nullopt);
    EXPECT_NO_THROW(store.remove(service, account)) << "deleting an absent item succeeds";

    // The length is given explicitly so that the leading NUL byte and the 0xFF byte are part of
    // the value.
    const QByteArray binary("\x00\xff token", 8);
    store.save(binary, service, account);
    EXPECT_EQ(store.load(service, account), binary);
    EXPECT_EQ(itemCount(service, account), 1);

    store.saveString(QStringLiteral("令牌"), service, account);
    EXPECT_EQ(store.loadString(service, account), QStringLiteral("令牌"));
    EXPECT_EQ(itemCount(service, account), 1) << "a save of an existing item must not add a second one";

    store.saveString(QStringLiteral("x@example.com"), service, QStringLiteral("auth.user_email"));
    // auth.user_id was never saved, so it is left out of the result instead of appearing with an
    // empty value.
    EXPECT_EQ(store.loadStrings(service,
                                {account, QStringLiteral("auth.user_id"), QStringLiteral("auth.user_email")}),
              (QMap<QString, QString>{{account, QStringLiteral("令牌")},
                                      {QStringLiteral("auth.user_email"), QStringLiteral("x@example.com")}}));

    store.remove(service, account);
    EXPECT_EQ(store.load(service, account), std::nullopt);
    EXPECT_EQ(itemCount(service, account), 0);
    // Removing one account leaves the other account of the same service in place.
    EXPECT_EQ(store.loadString(service, QStringLiteral("auth.user_email")), QStringLiteral("x@example.com"));
    // Removes the last item so the throwaway keyring is left with nothing from this run.
    store.remove(service, QStringLiteral("auth.user_email"));
}

TEST(KeychainStoreAccounts, SignOutDeletesTheSixLoginAccountsInOrder)
{
    // The list and its order are checked exactly, so adding, removing or reordering an account
    // fails this test.
    EXPECT_EQ(KeychainStore::Account::allLoginRelated(),
              (QStringList{QStringLiteral("auth.access_token"), QStringLiteral("auth.refresh_token"),
                           QStringLiteral("auth.subscription_key"), QStringLiteral("auth.user_email"),
                           QStringLiteral("auth.user_id"), QStringLiteral("config.last_profile_id")}));
}
