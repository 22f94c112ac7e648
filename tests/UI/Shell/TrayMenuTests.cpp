/*
 * Checks trayMenuEntries, the plain list of entries the tray menu is built from, entry by entry in
 * English and Chinese. It compares titles, shortcuts, actions, and the separator and enabled
 * flags. Each Expected row gives both titles and a role. expectMenu works out the final title from
 * the role: it appends the state's label to the status line, and swaps the toggle to its
 * disconnect wording when the state is connected.
 */
#include "UI/Shell/TrayMenu.h"

#include "UI/Fixtures/EveryConnectionState.h"

#include <gtest/gtest.h>

namespace {

using A = TrayMenuEntry::Action;

struct Expected
{
    // 's' the status line, '-' a separator, 't' the toggle, ' ' any other.
    char role;
    const char *english;
    const char *chinese;
    // Written as QKeySequence's text form; the empty string gives an empty sequence, which matches
    // entries that have no shortcut.
    const char *key;
    A action;
};

const Expected statusLine{'s', "status: ", "状态: ", "", A::none};
const Expected separator{'-', "", "", "", A::none};
const Expected toggle{'t', "connect", "连接", "Ctrl+K", A::toggleConnection};
const Expected refresh{' ', "refresh dashboard", "刷新主页", "Ctrl+R", A::refreshDashboard};
const Expected open{' ', "open quorvane", "打开 quorvane", "Ctrl+O", A::openMainWindow};
const Expected settings{' ', "settings…", "设置…", "Ctrl+,", A::openSettings};
const Expected quit{' ', "quit", "退出", "Ctrl+Q", A::quit};

void expectMenu(const ConnectionState &state, bool isLoggedIn, const std::vector<Expected> &expected)
{
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::chinese}) {
        const bool chinese = language == AppLanguage::chinese;
        const auto entries = trayMenuEntries(state, isLoggedIn, language);
        // A size mismatch returns from expectMenu at once, before entries are indexed out of
        // range.
        ASSERT_EQ(static_cast<std::size_t>(entries.size()), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const TrayMenuEntry &entry = entries[static_cast<qsizetype>(i)];
            const Expected &want = expected[i];
            SCOPED_TRACE(testing::Message() << "entry " << i << (chinese ? " zh" : " en"));
            QString title = QString::fromUtf8(chinese ? want.chinese : want.english);
            if (want.role == 's') {
                title += state.displayLabel(language);
            }
            if (want.role == 't' && state.kind() == ConnectionState::Kind::connected) {
                title = chinese ? QStringLiteral("断开连接") : QStringLiteral("disconnect");
            }
            EXPECT_EQ(entry.title, title);
            EXPECT_EQ(entry.keySequence, QKeySequence(QString::fromUtf8(want.key)));
            EXPECT_EQ(entry.action, want.action);
            EXPECT_EQ(entry.isSeparator, want.role == '-');
            // Only the status line is disabled, so separators are expected to report enabled too.
            EXPECT_EQ(entry.isEnabled, want.role != 's');
        }
    }
}

TEST(TrayMenuTest, SignedOutOffersNeitherConnectNorRefresh)
{
    // Signed out, the menu has no toggle and no refresh, whatever the state.
    expectMenu(ConnectionState::loggedOut(), false, {statusLine, separator, open, settings, separator, quit});
}

TEST(TrayMenuTest, SignedInEveryStateOffersTheToggleWhichDisconnectsOnlyWhenConnected)
{
    for (const ConnectionState &state : everyConnectionState()) {
        SCOPED_TRACE(state.displayLabel(AppLanguage::english).toStdString());
        // Signed in, every state gets the same eight entries; only the titles vary.
        expectMenu(state, true, {statusLine, separator, toggle, refresh, open, settings, separator, quit});
    }
}

TEST(TrayMenuTest, TheStatusLineNamesTheState)
{
    EXPECT_EQ(trayMenuEntries(ConnectionState::connecting(), true, AppLanguage::english).first().title,
              QStringLiteral("status: connecting…"));
    EXPECT_EQ(trayMenuEntries(ConnectionState::idle(), false, AppLanguage::chinese).first().title,
              QStringLiteral("状态: 未连接"));
}

TEST(TrayMenuTest, TheSystemLanguageIsResolved)
{
    // `system` must give exactly the entries of the language it resolves to.
    const AppLanguage system = AppLanguages::systemResolved();
    EXPECT_EQ(trayMenuEntries(ConnectionState::idle(), true, AppLanguage::system),
              trayMenuEntries(ConnectionState::idle(), true, system));
}

} // namespace
