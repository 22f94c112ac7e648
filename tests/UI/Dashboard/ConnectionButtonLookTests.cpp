/*
 * Table-driven checks for ConnectionButtonLook::of. For every connection state in English and
 * Chinese, it verifies the fill gradient and tint, icon name, busy flag and label. A null label in
 * the table means the look must reuse the state's own displayLabel. A second test shows that
 * AppLanguage::system resolves through the preferred-language list and falls back to English.
 */
#include "UI/Dashboard/ConnectionButtonLook.h"

#include "UI/Style/Theme.h"
#include "support/FixedLanguages.h"

#include <gtest/gtest.h>

namespace {

// The three colour sets a look can carry, checked by expectFill.
enum class Fill { neutral, connected, failed };

struct Row
{
    ConnectionState state;
    Fill fill;
    const char *icon;
    const char16_t *english; // nullptr: the state's display label
    const char16_t *chinese;
    // Whether the look is busy, the flag that the button's pulse follows.
    bool busy;
};

// Maps each Fill to exact start, end and tint colours. The failed case uses red for all three, so
// its gradient is flat.
void expectFill(const ConnectionButtonLook &look, Fill fill)
{
    switch (fill) {
    case Fill::neutral:
        EXPECT_EQ(look.fillStart, Theme::Color::muted3());
        EXPECT_EQ(look.fillEnd, Theme::Color::muted2());
        EXPECT_EQ(look.tint, QColor(Qt::black));
        break;
    case Fill::connected:
        EXPECT_EQ(look.fillStart, Theme::Color::green());
        EXPECT_EQ(look.fillEnd, Theme::Color::greenDark());
        EXPECT_EQ(look.tint, Theme::Color::green());
        break;
    case Fill::failed:
        EXPECT_EQ(look.fillStart, Theme::Color::red());
        EXPECT_EQ(look.fillEnd, Theme::Color::red());
        EXPECT_EQ(look.tint, Theme::Color::red());
        break;
    }
}

TEST(ConnectionButtonLook, EveryStateInBothLanguages)
{
    // Working states share the circling-arrows icon, and states that offer a connect share the
    // power icon.
    const char *working = "arrow.triangle.2.circlepath";
    const char *power = "power";
    // Of the three failures, only system extension approval asks to "approve service". Other
    // errors, including an unknown one, share "tap to retry". Disconnecting is busy yet has its
    // own label and icon.
    const Row rows[] = {
        {ConnectionState::connected(ConnectionMetadata::mock()), Fill::connected, "bolt.horizontal.fill",
         u"tap to disconnect", u"点击断开", false},
        {ConnectionState::reconnecting(QStringLiteral("path changed")), Fill::neutral, working, nullptr,
         nullptr, true},
        {ConnectionState::failed(ConnectionError::systemExtensionApprovalRequired()), Fill::failed,
         "exclamationmark.triangle.fill", u"approve service", u"允许服务", false},
        {ConnectionState::failed(ConnectionError::serverUnreachable()), Fill::failed,
         "exclamationmark.triangle.fill", u"tap to retry", u"点击重试", false},
        {ConnectionState::failed(ConnectionError::unknown(QStringLiteral("x"))), Fill::failed,
         "exclamationmark.triangle.fill", u"tap to retry", u"点击重试", false},
        {ConnectionState::loggedOut(), Fill::neutral, power, u"tap to connect", u"点击连接", false},
        {ConnectionState::idle(), Fill::neutral, power, u"tap to connect", u"点击连接", false},
        {ConnectionState::preparing(), Fill::neutral, working, nullptr, nullptr, true},
        {ConnectionState::downloadingConfig(), Fill::neutral, working, nullptr, nullptr, true},
        {ConnectionState::validatingConfig(), Fill::neutral, working, nullptr, nullptr, true},
        {ConnectionState::helperRequired(), Fill::neutral, power, u"tap to connect", u"点击连接", false},
        {ConnectionState::connecting(), Fill::neutral, working, nullptr, nullptr, true},
        {ConnectionState::disconnecting(), Fill::neutral, "stop.fill", u"disconnecting…", u"正在断开…", true},
        {ConnectionState::disconnected(), Fill::neutral, power, u"tap to connect", u"点击连接", false},
    };
    for (const Row &row : rows) {
        for (const AppLanguage language : {AppLanguage::english, AppLanguage::chinese}) {
            // The state's kind and the language as integers, so a failing row can be told apart.
            SCOPED_TRACE(testing::Message() << int(row.state.kind()) << " " << int(language));
            const ConnectionButtonLook look = ConnectionButtonLook::of(row.state, language);
            expectFill(look, row.fill);
            EXPECT_EQ(look.iconName, QLatin1String(row.icon));
            EXPECT_EQ(look.busy, row.busy);
            // For example, connecting has no table label, so its expected label is
            // displayLabel(chinese), which the check below pins to "正在连接…".
            const QString expected =
                row.english ? QString::fromUtf16(language == AppLanguage::chinese ? row.chinese : row.english)
                            : row.state.displayLabel(language);
            EXPECT_EQ(look.label, expected);
        }
    }
    // The working states really do caption with their own display labels.
    EXPECT_EQ(ConnectionButtonLook::of(ConnectionState::connecting(), AppLanguage::chinese).label,
              QStringLiteral("正在连接…"));
}

TEST(ConnectionButtonLook, SystemLanguageFollowsThePreferredLanguage)
{
    // The list assigned to system decides what AppLanguage::system resolves to in the calls that
    // follow.
    FixedLanguages system;
    system.languages = {QStringLiteral("zh-Hans-CN")};
    EXPECT_EQ(ConnectionButtonLook::of(ConnectionState::idle(), AppLanguage::system).label,
              QStringLiteral("点击连接"));
    EXPECT_EQ(ConnectionButtonLook::of(ConnectionState::preparing(), AppLanguage::system).label,
              QStringLiteral("正在准备…"));
    // A German preference is not Chinese, so the label falls back to English.
    system.languages = {QStringLiteral("de-DE")};
    EXPECT_EQ(ConnectionButtonLook::of(ConnectionState::idle(), AppLanguage::system).label,
              QStringLiteral("tap to connect"));
}

} // namespace
