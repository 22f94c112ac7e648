/*
 * Tests the sign-in screen's QML over a real state whose fake API holds each login until the test
 * makes it fail. SetUp builds the state and loads the screen before every test. `type` sets a
 * field's text property directly instead of sending keys, and signInEnabled reads the button's
 * enabled property. The tests cover the button's rules, what is sent, the busy state, the error
 * line, the links and the language of the texts.
 */
#include "UI/Fixtures/ShellQmlFixture.h"

#include <QTest>

// The sign-in screen over a real application state whose service answers when the test says so.
class QmlLoginView : public ShellQmlFixture
{
protected:
    void SetUp() override
    {
        ShellQmlFixture::SetUp();
        makeState();
        loadScreen("LoginView");
    }

    void type(const QString &field, const QString &text) { harness->item(field)->setProperty("text", text); }
    bool signInEnabled() const { return harness->property("signInButton", "enabled").toBool(); }
};

TEST_F(QmlLoginView, TheButtonNeedsAnAddressBesidesWhiteSpaceAndAnyPassword)
{
    EXPECT_FALSE(signInEnabled());
    type("emailField", QStringLiteral(" \t "));
    type("passwordField", QStringLiteral("secret"));
    EXPECT_FALSE(signInEnabled());
    type("emailField", QStringLiteral("ada@example.com"));
    EXPECT_TRUE(signInEnabled());
    type("passwordField", QString());
    EXPECT_FALSE(signInEnabled());
}

TEST_F(QmlLoginView, SignInSendsTheTrimmedAddressAndThePasswordAsTyped)
{
    type("emailField", QStringLiteral("  ada@example.com\n"));
    type("passwordField", QStringLiteral("  "));
    click("signInButton");
    ASSERT_EQ(api->loginCredentials.size(), 1);
    // The email arrives trimmed, while the password keeps its spaces exactly as typed.
    EXPECT_EQ(api->loginCredentials.first(),
              std::make_pair(QStringLiteral("ada@example.com"), QStringLiteral("  ")));
}

TEST_F(QmlLoginView, ReturnInAFieldDoesNotSignIn)
{
    type("emailField", QStringLiteral("ada@example.com"));
    type("passwordField", QStringLiteral("secret"));
    for (const QString &field : {QStringLiteral("emailField"), QStringLiteral("passwordField")}) {
        harness->item(field)->forceActiveFocus();
        // Both the main Return key and the keypad Enter key are pressed, in each field.
        harness->press(Qt::Key_Return);
        harness->press(Qt::Key_Enter);
    }
    settle();
    EXPECT_TRUE(api->loginCredentials.isEmpty());
}

TEST_F(QmlLoginView, WhileSigningInTheButtonIsBusyAndDisabledAndTheFieldsStayEditable)
{
    type("emailField", QStringLiteral("ada@example.com"));
    type("passwordField", QStringLiteral("secret"));
    EXPECT_FALSE(shows("signInSpinner"));
    click("signInButton");
    // The login is held by the fake API, so the state stays authenticating while the button is
    // checked.
    ASSERT_TRUE(state->isAuthenticating());
    EXPECT_FALSE(signInEnabled());
    EXPECT_EQ(text("signInButton"), QStringLiteral("signing in…"));
    EXPECT_TRUE(shows("signInSpinner"));
    EXPECT_TRUE(harness->property("emailField", "enabled").toBool());
    EXPECT_FALSE(harness->property("emailField", "readOnly").toBool());

    // A second click while busy sends no second login.
    click("signInButton");
    EXPECT_EQ(api->logins.count(), 1);

    api->logins.fail(APIError::unauthorized());
    settle();
    EXPECT_TRUE(signInEnabled());
    EXPECT_EQ(text("signInButton"), QStringLiteral("sign in"));
    EXPECT_FALSE(shows("signInSpinner"));
}

TEST_F(QmlLoginView, AFailedSignInShowsTheErrorUntilTheNextAttemptClearsIt)
{
    EXPECT_FALSE(shows("loginError"));
    type("emailField", QStringLiteral("ada@example.com"));
    type("passwordField", QStringLiteral("wrong"));
    click("signInButton");
    api->logins.fail(APIError::unauthorized());
    settle();
    ASSERT_TRUE(shows("loginError"));
    // The shown text is the state's own error message.
    EXPECT_EQ(text("loginError"), state->loginErrorMessage().value_or(QString()));
    // Between the password field and the trusted-device note, once the column has laid it out.
    const auto sceneY = [&](const char *name) { return harness->item(name)->mapToScene({}).y(); };
    // Waits up to a second for the column to place the error below the password field.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sceneY("loginError") > sceneY("passwordField"); }, 1000));
    EXPECT_LT(sceneY("loginError"), sceneY("trustedDeviceNote"));

    click("signInButton");
    EXPECT_FALSE(shows("loginError"));
}

TEST_F(QmlLoginView, TheLinksOpenTheWebSitesPagesAndLeaveTheScreenAsItIs)
{
    type("emailField", QStringLiteral("ada@example.com"));
    click("createAccountLink");
    click("forgotPasswordLink");
    // The links are recorded in click order, and the typed email is left in place.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://quorvane.example/signup")),
                                   QUrl(QStringLiteral("https://quorvane.example/forgot-password"))}));
    EXPECT_EQ(text("emailField"), QStringLiteral("ada@example.com"));
}

TEST_F(QmlLoginView, TheColumnStaysAtMostFourHundredSixtyWideAndTheTextsFollowTheLanguage)
{
    EXPECT_EQ(harness->item("signInCard")->width(), 396);
    EXPECT_EQ(text("trustedDeviceNote"),
              QStringLiteral("this computer will be saved as one trusted device for your subscription."));
    // The raw language setting changes, and the texts follow it after a settle.
    state->setAppLanguageRaw(QStringLiteral("chinese"));
    settle();
    EXPECT_EQ(text("trustedDeviceNote"), QStringLiteral("这台电脑会保存为你订阅中的一台受信任设备。"));
    EXPECT_EQ(text("signInButton"), QStringLiteral("登录"));
}
