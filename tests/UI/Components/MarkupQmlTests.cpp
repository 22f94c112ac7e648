/*
 * Feeds strings carrying an image tag, bold markup and a right-to-left override through a fake app
 * state into real screens, then checks what those screens draw. hostile() builds each payload
 * around a local TCP listener that counts every connection as a fetch. load() attaches the stage's
 * state to the interface engine and loads a view. expectLiteral() waits, walks the window's item
 * tree to require plain text format everywhere, and looks for the markup written out in the
 * visible texts. It also requires that the override is absent from them and that no fetch reached
 * the listener.
 */
#include "UI/Shell/InterfaceEngine.h"

#include "Core/API/APIError.h"
#include "support/AsyncTest.h"
#include "support/FakeAppState.h"
#include "support/QmlHarness.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Texts from the service and the address lookups, hostile: an image that a rich text view would fetch,
// markup that it would draw, and a right-to-left override that would reverse what follows.
class MarkupQmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Listens on a free localhost port. hostile() writes that port into each image address, so
        // any fetch lands here.
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
        QObject::connect(&listener, &QTcpServer::newConnection, [this] {
            // Drains every pending connection in one signal, counting and aborting each one.
            while (QTcpSocket *socket = listener.nextPendingConnection()) {
                ++fetches;
                socket->abort();
                socket->deleteLater();
            }
        });
    }
    void TearDown() override
    {
        // The scene is destroyed before the engine's app state is unset, the reverse of the order
        // used in load.
        harness.reset();
        InterfaceEngine::setAppState(nullptr);
    }

    QString hostile(const QString &field) const
    {
        return QStringLiteral("<img src=\"http://127.0.0.1:%1/%2\"><b>%2</b>")
                   .arg(listener.serverPort())
                   .arg(field) +
               QChar(0x202E) + QStringLiteral("!x");
    }
    // What the screen shows for it: the markup as written, the override gone.
    QString literal(const QString &field) const
    {
        // This is the same text without the override, so a match proves the tags were shown as
        // characters and not drawn.
        return QStringLiteral("<img src=\"http://127.0.0.1:%1/%2\"><b>%2</b>!x")
            .arg(listener.serverPort())
            .arg(field);
    }

    void load(FakeAppState &stage, const QByteArray &body, QSize size = QSize(900, 1100))
    {
        // The state is attached before the harness loads the view, and the stage is then stepped
        // one second before any checks run.
        InterfaceEngine::setAppState(&stage.state());
        harness = std::make_unique<QmlHarness>();
        ASSERT_TRUE(harness->load(body, size)) << harness->errors().toStdString();
        stage.step(1s);
    }

    // Every text item of the window, shown or not, is plain; the shown ones carry each field literally,
    // in whatever letter case the screen writes it; no override reaches the screen and nothing is fetched.
    void expectLiteral(const QStringList &fields)
    {
        // Long enough for an image request to reach the listener had one been made.
        QTest::qWait(300);
        QStringList shown;
        collect(harness->window()->contentItem(), shown);
        for (const QString &field : fields) {
            // Both sides are lowercased, so a screen that changes letter case still matches.
            const QString expected = literal(field).toLower();
            EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(),
                                    [&](const QString &text) { return text.toLower().contains(expected); }))
                << field.toStdString()
                << " is not shown literally in: " << shown.join(QStringLiteral(" | ")).toStdString();
        }
        for (const QString &text : shown) {
            EXPECT_FALSE(text.contains(QChar(0x202E))) << text.toStdString();
        }
        EXPECT_EQ(fetches, 0);
    }

    void collect(QQuickItem *item, QStringList &shown) const
    {
        // Checks every text and text-edit item, including hidden ones, but collects only the
        // visible ones. The format property is compared as an int with Qt::PlainText.
        if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit")) {
            EXPECT_EQ(item->property("textFormat").toInt(), Qt::PlainText)
                << item->metaObject()->className() << " " << item->property("text").toString().toStdString();
            if (item->isVisible()) {
                shown << item->property("text").toString();
            }
        }
        for (QQuickItem *child : item->childItems()) {
            collect(child, shown);
        }
    }

    ServerSummary hostileServer() const
    {
        // Name and protocol are hostile from the start, and the region is set afterwards, so one
        // server carries three fields.
        ServerSummary server =
            FakeAppState::server(QStringLiteral("tokyo"), hostile(QStringLiteral("server")),
                                 QStringLiteral("tokyo.example"), hostile(QStringLiteral("protocol")));
        server.region = hostile(QStringLiteral("region"));
        return server;
    }

    QTcpServer listener;
    int fetches = 0;
    std::unique_ptr<QmlHarness> harness;
};

TEST_F(MarkupQmlTest, DashboardServerPlanLeakBadgeAndConnectionError)
{
    FakeAppState stage;
    stage.serveServers({hostileServer()}, QStringLiteral("tokyo"));
    stage.serveSubscription(FakeAppState::subscription(hostile(QStringLiteral("plan")), true, 1024, 1 << 20));
    // The geolocation answer body is the raw hostile string, so the country text on screen comes
    // from it.
    stage.publicIP.setAnswer(FakePublicIPService::Service::geolocation, 200,
                             hostile(QStringLiteral("country")).toStdString());
    load(stage, "import QtQuick\nimport Quorvane.UI\nItem { DashboardView {} }\n");
    stage.connect();
    stage.probeLeak(QStringLiteral("198.51.100.4"));
    // Asserts the connected state first, so the checks run against the connected dashboard with
    // its badge.
    ASSERT_EQ(stage.state().connectionStateKind(), QStringLiteral("connected"));
    expectLiteral({QStringLiteral("server"), QStringLiteral("plan"), QStringLiteral("protocol"),
                   QStringLiteral("country")});

    // The public address answer is JSON with the hostile text in its ip field, and a second leak
    // probe takes it up.
    const QJsonObject address{{QStringLiteral("ip"), hostile(QStringLiteral("address"))}};
    stage.publicIP.setAnswer(FakePublicIPService::Service::publicIP, 200,
                             QJsonDocument(address).toJson().toStdString());
    stage.probeLeak(QStringLiteral("198.51.100.4"));
    expectLiteral({QStringLiteral("address")});

    // A failed connection carries the hostile text as its error message.
    stage.setConnectionState(
        ConnectionState::failed(ConnectionError::unknown(hostile(QStringLiteral("error")))));
    expectLiteral({QStringLiteral("error")});
}

TEST_F(MarkupQmlTest, ServerSelectorNamesRegionsAndProtocols)
{
    FakeAppState stage;
    stage.serveServers({hostileServer()}, QStringLiteral("tokyo"));
    load(stage, "import QtQuick\nimport Quorvane.UI\nItem { ServerSelectorView { anchors.fill: parent } }\n");
    expectLiteral({QStringLiteral("server"), QStringLiteral("region"), QStringLiteral("protocol")});
}

TEST_F(MarkupQmlTest, SettingsPlanAndEmail)
{
    // The stage is built with false, and the test signs in through login itself, so the login
    // answer can supply the hostile email.
    FakeAppState stage(false);
    const QString email = hostile(QStringLiteral("email"));
    stage.api->logins.answer = [email] {
        return AuthResponse{QStringLiteral("ACCESS"), QStringLiteral("REFRESH"), 3600,
                            AuthUser{QStringLiteral("user-1"), email}};
    };
    // signingIn holds the tracked login while stepUntil waits for isLoggedIn.
    auto signingIn = track(stage.state().login(QStringLiteral("ada@example.com"), QStringLiteral("secret")));
    ASSERT_TRUE(stage.stepUntil([&] { return stage.state().isLoggedIn(); }));
    stage.serveSubscription(FakeAppState::subscription(hostile(QStringLiteral("plan")), true, 1024, 1 << 20));
    stage.loadDashboard();
    load(stage,
         "import QtQuick\nimport Quorvane.UI\nSettingsView { objectName: \"screen\"; tab: \"billing\" }\n");
    expectLiteral({QStringLiteral("plan")});
    // Switching the root's tab shows the account page, where the email appears.
    harness->root()->setProperty("tab", QStringLiteral("account"));
    expectLiteral({QStringLiteral("email")});
}

TEST_F(MarkupQmlTest, SignInError)
{
    FakeAppState stage(false);
    const QString message = hostile(QStringLiteral("signin"));
    // The login answer throws, so sign-in fails with a server error whose message is the hostile
    // text.
    stage.api->logins.answer = [message]() -> AuthResponse { throw APIError::server(400, message); };
    load(stage, "import QtQuick\nimport Quorvane.UI\nLoginView {}\n");
    auto signingIn = track(stage.state().login(QStringLiteral("ada@example.com"), QStringLiteral("secret")));
    ASSERT_TRUE(stage.stepUntil([&] { return stage.state().loginErrorMessage().has_value(); }));
    expectLiteral({QStringLiteral("signin")});
}

TEST_F(MarkupQmlTest, ReferralCodeAndRedeemError)
{
    FakeAppState stage;
    const QString code = hostile(QStringLiteral("code"));
    const QString refusal = hostile(QStringLiteral("refusal"));
    stage.api->referrals.answer = [code] { return ReferralStatus{code, 1, 0, 5, 2, 1, std::nullopt}; };
    stage.api->redemptions.answer = [refusal]() -> ReferralRedeemResponse {
        throw APIError::server(500, refusal);
    };
    load(stage, "import QtQuick\nimport Quorvane.UI\nItem { Column { width: 520; ReferralCardView {} } }\n");
    // A code is typed and redeemed so that the redemption answer, which throws the refusal, is
    // shown.
    harness->click(QStringLiteral("redeemCodeField"));
    harness->type(QStringLiteral("ABCDE"));
    harness->click(QStringLiteral("redeemButton"));
    stage.step(1s);
    expectLiteral({QStringLiteral("code"), QStringLiteral("refusal")});
}

TEST_F(MarkupQmlTest, BugReportError)
{
    FakeAppState stage;
    const QString message = hostile(QStringLiteral("report"));
    stage.api->bugReports.answer = [message]() -> BugReportResponse { throw APIError::server(500, message); };
    // The sheet is presented directly through isPresented, with no host.
    load(stage, "import QtQuick\nimport Quorvane.UI\nItem { BugReportSheet { isPresented: true } }\n",
         QSize(640, 600));
    harness->click(QStringLiteral("bugReportEditor"));
    harness->type(QStringLiteral("it broke"));
    harness->click(QStringLiteral("bugReportSend"));
    stage.step(1s);
    expectLiteral({QStringLiteral("report")});
}

} // namespace
