#include "App/AppStateHarness.h"
#include "Core/API/APIResponseRules.h"
#include "UI/Diagnostics/AppStateDiagnostics.h"
#include "UI/Diagnostics/DiagnosticsReport.h"
#include "UI/Fixtures/ViewFakes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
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

// The shapes a secret takes in an echo that names nothing: as it is, percent-encoded (either letter case)
// and as a JSON string's text.
QStringList echoedForms(const QString &secret)
{
    const QString percent = QString::fromLatin1(QUrl::toPercentEncoding(secret));
    QString smallPercent = percent;
    static const QRegularExpression escape(QStringLiteral("%[0-9A-F]{2}"));
    for (const QRegularExpressionMatch &m : escape.globalMatch(percent)) {
        smallPercent.replace(m.capturedStart(), 3, m.captured().toLower());
    }
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{secret}).toJson(QJsonDocument::Compact));
    QStringList forms{secret, percent, smallPercent, array.mid(2, array.size() - 4)};
    forms.removeDuplicates();
    return forms;
}

// A refused refresh whose answer echoes, in free text where no member name gives them away, every secret
// the client holds at that moment (a sign-in runs meanwhile, so its password is held too): none reaches the
// log, nor the diagnostics report copied or exported from the screen.
TEST_F(AppStateSecretEchoTest, SecretsEchoedInFreeTextReachNeitherTheLogNorTheCopiedOrExportedReport)
{
    const QString access = QStringLiteral("ACCESSTOKEN-7Qx.a~b+c/d==");
    const QString refresh = QStringLiteral("REFRESHTOKEN-8Ry_e/f+g");
    // Stored by an earlier build: not a UUID, which the redactor would hide anyway.
    const QString deviceID = QStringLiteral("device-5Dv:7/9");
    const QString password = QStringLiteral("pwd-6Pw, \"q\" z&x=1\\\u00f6");
    for (const auto &[account, value] :
         {std::pair{"auth.access_token", access}, std::pair{"auth.refresh_token", refresh},
          std::pair{"device.id", deviceID}}) {
        store->saveString(value, AppEnvironment::keychainService, QString::fromLatin1(account));
    }
    makeState();
    ASSERT_TRUE(state->isLoggedIn());
    const QString engineSecret = state->env().requireClashAPISecret();
    auto signingIn = track(state->login(QStringLiteral("ada@example.com"), password));
    VirtualTime::settle();
    ASSERT_EQ(api->logins.pending(), 1u);

    QString echo = QStringLiteral("invalid refresh_token");
    QStringList forms;
    for (const QString &secret : {access, refresh, deviceID, password, engineSecret}) {
        const QStringList shapes = echoedForms(secret);
        echo += QStringLiteral(" got ") + secret + QStringLiteral(" ('") + secret + QStringLiteral("', \"") +
                secret + QStringLiteral("\") url ?q=") + shapes.join(QStringLiteral(" and ?q=")) +
                QStringLiteral(" json ") +
                QString::fromUtf8(
                    QJsonDocument(QJsonArray{secret, QJsonArray{secret}}).toJson(QJsonDocument::Compact));
        forms << shapes;
    }
    const QByteArray body = QJsonDocument(QJsonObject{{"error", echo}}).toJson(QJsonDocument::Compact);
    const APIError refused = *APIResponseRules::mapStatus(400, body);
    api->refreshes.answer = [refused]() -> AuthResponse { throw refused; };
    auto outcome = track(state->refreshDashboardDataWithFeedback());
    VirtualTime::settle();
    api->subscriptions.fail(APIError::unauthorized());
    api->serverLists.fail(APIError::unauthorized());
    api->configs.fail(APIError::unauthorized());
    ASSERT_TRUE(stepUntil([&] { return outcome->done(); }));
    ASSERT_FALSE(signingIn->done());

    FakeClipboard clipboard;
    FakeSaveDialog dialog;
    QTemporaryDir folder;
    dialog.answer = folder.filePath(QStringLiteral("report.txt"));
    DiagnosticsController diagnostics(diagnosticsInputOf(state.get()), clock, clipboard, dialog);
    diagnostics.copyReport();
    diagnostics.exportReport();
    QFile exported(*dialog.answer);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    ASSERT_EQ(clipboard.texts.size(), 1);
    const QStringList texts{QString::fromStdString(loggedMatching("session refresh failed: ").at(0)),
                            clipboard.texts.first(), QString::fromUtf8(exported.readAll())};
    for (const QString &text : texts) {
        // The echo is still there to read, only its secrets are not.
        EXPECT_TRUE(
            text.contains(QStringLiteral("message: \"invalid refresh_token got REDACTED ('REDACTED', ")))
            << text.toStdString();
        for (const QString &form : std::as_const(forms)) {
            EXPECT_FALSE(text.contains(form)) << form.toStdString() << " in " << text.toStdString();
        }
    }
}

} // namespace
