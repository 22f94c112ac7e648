#include "App/AppStateHarness.h"
#include "Core/API/MockAPIClient.h"
#include "UI/Diagnostics/AppStateDiagnostics.h"
#include "UI/Diagnostics/DiagnosticsReport.h"
#include "UI/Referral/ReferralTexts.h"
#include "UI/Shared/SupportControllers.h"

namespace {

// The demo's simulated service on virtual time, signed in, over the simulated connection or, for comparison,
// the real one on the fake tunnel system.
class DemoDataTest : public AppStateFixture
{
protected:
    void makeDemoState(bool simulatedConnection)
    {
        storeSession();
        auto env = std::make_unique<AppEnvironment>(store, nullptr, std::make_shared<MockAPIClient>(clock),
                                                    nullptr, std::nullopt, simulatedConnection, settings);
        state = std::make_unique<AppState>(std::move(env), fakeServices());
    }

    // The card as the settings screen makes it, in a view of its own, once its status has loaded.
    struct OpenCard
    {
        std::unique_ptr<QObject> view = std::make_unique<QObject>();
        ReferralCardController *card = nullptr;
    };
    OpenCard openReferralCard()
    {
        OpenCard opened;
        opened.card = SupportControllers::makeReferralCard(*state, opened.view.get());
        EXPECT_TRUE(stepUntil([&] { return opened.card->hasStatus(); }));
        return opened;
    }

    // The diagnostics report's tunnel line, in English and in Chinese.
    QStringList tunnelLines()
    {
        QStringList lines;
        for (const char *language : {"english", "chinese"}) {
            state->setAppLanguageRaw(QString::fromLatin1(language));
            const QString report = DiagnosticsReport::build(diagnosticsInputOf(state.get())());
            for (const QString &row : report.split(QLatin1Char('\n'))) {
                if (row.startsWith(QStringLiteral("tunnel: "))) {
                    lines << row;
                }
            }
        }
        return lines;
    }
};

} // namespace

TEST_F(DemoDataTest, TheReferralCardShowsTheSameCodeAndLinkAtEveryOpening)
{
    makeDemoState(true);
    std::vector<std::pair<QString, QString>> shown;
    for (int opening = 0; opening < 2; ++opening) {
        const OpenCard opened = openReferralCard();
        shown.emplace_back(opened.card->code(), opened.card->shareURL());
    }
    EXPECT_EQ(shown[0].first, "QV-DEMO");
    EXPECT_TRUE(shown[0].second.endsWith(QStringLiteral("/?ref=QV-DEMO"))) << shown[0].second.toStdString();
    EXPECT_EQ(shown[1], shown[0]);
}

TEST_F(DemoDataTest, TheReferralFiguresKeepToTheCardsCaption)
{
    makeDemoState(true);
    const OpenCard opened = openReferralCard();
    ASSERT_TRUE(opened.card->status());
    const ReferralStatus &status = *opened.card->status();

    // The caption's "up to N friends" and "$D" a side, in both languages.
    const QString english = ReferralTexts::in(AppLanguage::english).inviteSubtitle;
    const QString chinese = ReferralTexts::in(AppLanguage::chinese).inviteSubtitle;
    EXPECT_TRUE(english.contains(QStringLiteral("up to %1 friends").arg(status.maxUses)))
        << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("give $%1, get $%1").arg(status.dollarsPerSide)));
    EXPECT_TRUE(chinese.contains(QString::fromUtf8("最多分享给 %1 位朋友").arg(status.maxUses)));
    EXPECT_TRUE(chinese.contains(QString::fromUtf8("送 %1 美元，得 %1 美元").arg(status.dollarsPerSide)));

    // The progress line counts within that limit, and no credit has landed before every friend joined.
    EXPECT_LE(status.converted, status.signups);
    EXPECT_EQ(status.signups + status.slotsRemaining, status.maxUses);
    EXPECT_TRUE(!status.payoutCreditedAt || status.converted == status.maxUses);
    EXPECT_TRUE(opened.card->slotsLine().startsWith(
        QStringLiteral("%1 of %2 signed up").arg(status.signups).arg(status.maxUses)));
}

TEST_F(DemoDataTest, DiagnosticsShowTheTunnelAsARealConnectionDoes)
{
    // Before the first connection no profile is loaded; while connected and after it, the profile is.
    const QStringList before{QStringLiteral("tunnel: not loaded"), QString::fromUtf8("tunnel: 未加载")};
    const QStringList connected{QStringLiteral("tunnel: loaded · connected"),
                                QString::fromUtf8("tunnel: 已加载 · 已连接")};
    const QStringList after{QStringLiteral("tunnel: loaded · idle"),
                            QString::fromUtf8("tunnel: 已加载 · 空闲")};
    for (const bool simulated : {true, false}) {
        SCOPED_TRACE(simulated ? "simulated connection" : "real connection");
        makeDemoState(simulated);
        EXPECT_EQ(tunnelLines(), before);

        auto connecting = track(state->connection().connect(false));
        ASSERT_TRUE(stepUntil([&] { return connecting->done(); }));
        ASSERT_EQ(state->connectionState().kind(), Kind::connected);
        EXPECT_EQ(tunnelLines(), connected);

        auto disconnecting = track(state->connection().disconnect());
        ASSERT_TRUE(stepUntil([&] { return disconnecting->done(); }));
        EXPECT_EQ(tunnelLines(), after);
        state.reset();
        step(1s);
    }
}
