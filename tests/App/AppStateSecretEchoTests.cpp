#include "App/AppStateHarness.h"
#include "UI/Diagnostics/AppStateDiagnostics.h"
#include "UI/Diagnostics/DiagnosticsReport.h"

#include <QJsonDocument>
#include <QUrl>

namespace {

class AppStateSecretEchoTest : public AppStateFixture
{};

// A service that echoes the request into its error answer, in every shape an echo takes (JSON, JSON quoted
// in JSON, pretty-printed, form and query fields, request headers, names in any letter case): no secret the
// client holds reaches the log, nor the diagnostics report that is shown, copied and exported.
TEST_F(AppStateSecretEchoTest, EchoedSecretsReachNeitherTheLogNorTheDiagnosticsReport)
{
    const QString access = QStringLiteral("acc-7Qx.a~b+c/d==");
    const QString refresh = QStringLiteral("ref-8Ry_e-f");
    const QString subscriptionKey = QStringLiteral("sub-9Sz");
    const QString password = QStringLiteral("pwd-6Pw, \"q\" z&x=1");
    for (const auto &[account, value] :
         {std::pair{"auth.access_token", access}, std::pair{"auth.refresh_token", refresh},
          std::pair{"auth.subscription_key", subscriptionKey}}) {
        store->saveString(value, AppEnvironment::keychainService, QString::fromLatin1(account));
    }
    makeState();
    ASSERT_TRUE(state->isLoggedIn());
    const QString deviceID = state->env().identity()->getOrCreateID();
    const QString engineSecret = state->env().requireClashAPISecret();
    const QString basic = QString::fromLatin1(("ada@example.com:" + password).toUtf8().toBase64());
    const QString formPassword = QString::fromLatin1(QUrl::toPercentEncoding(password));
    // The markers show a secret in any escaping; the others are searched whole.
    const QStringList secrets{QStringLiteral("acc-7Qx"),
                              QStringLiteral("ref-8Ry"),
                              QStringLiteral("sub-9Sz"),
                              QStringLiteral("pwd-6Pw"),
                              deviceID,
                              engineSecret,
                              basic};

    const QJsonObject request{{"refresh_token", refresh}, {"device_id", deviceID}, {"password", password}};
    const QJsonObject echo{
        {"error", "invalid_grant"},
        {"received", request},
        {"raw_body", QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact))},
        {"Access_Token", access},
        {"SubscriptionKey", subscriptionKey},
        {"secret", engineSecret},
        {"headers", "Authorization: Bearer " + access + "\r\nauthorization: basic " + basic},
        {"engine", "GET /connections HTTP/1.1 AUTHORIZATION: BEARER " + engineSecret},
        {"form", "grant_type=password&username=ada%40example.com&Password=" + formPassword +
                     "&REFRESH_TOKEN=" + refresh + "&subscription_key=" + subscriptionKey},
        {"query", "/api/v1/auth/refresh?access_token=" + access + "&device=" + deviceID},
    };
    const QString body = QString::fromUtf8(QJsonDocument(echo).toJson(QJsonDocument::Compact) + '\n' +
                                           QJsonDocument(echo).toJson(QJsonDocument::Indented));
    const APIError refused = APIError::server(500, body);
    api->refreshes.answer = [refused]() -> AuthResponse { throw refused; };
    auto outcome = track(state->refreshDashboardDataWithFeedback());
    VirtualTime::settle();
    // The expired session sends the client to refresh it, which the service refuses with its echo.
    api->subscriptions.fail(APIError::unauthorized());
    api->serverLists.fail(refused);
    api->configs.fail(APIError::unauthorized());
    ASSERT_TRUE(stepUntil([&] { return outcome->done(); }));

    ASSERT_EQ(loggedMatching("session refresh failed: ").size(), 1u);
    const QString report = DiagnosticsReport::build(diagnosticsInputOf(state.get())());
    ASSERT_TRUE(report.contains(QStringLiteral("session refresh failed: APIError.server(status: 500")));
    for (const QString &secret : secrets) {
        SCOPED_TRACE(secret.toStdString());
        for (const std::string &line : logged()) {
            EXPECT_EQ(line.find(secret.toStdString()), std::string::npos) << line;
        }
        EXPECT_FALSE(report.contains(secret)) << report.toStdString();
    }
}

} // namespace
