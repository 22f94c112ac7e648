/*
 * Checks quitDecision against each connection state from the everyConnectionState fixture, using a
 * parallel table of expected replies. It also checks that no state at all quits at once.
 */
#include "App/QuitDecision.h"

#include "UI/Fixtures/EveryConnectionState.h"

#include <gtest/gtest.h>

namespace {

constexpr auto now = TerminateReply::terminateNow;
constexpr auto later = TerminateReply::terminateLater;

TEST(QuitDecisionTest, ATunnelUpOrOnItsWayHoldsTheQuit)
{
    // In the cases' order: connected, reconnecting, failed, loggedOut, idle, preparing, downloadingConfig,
    // validatingConfig, helperRequired, connecting, disconnecting, disconnected.
    const TerminateReply expected[] = {later, later, now, now,   now,   later,
                                       later, later, now, later, later, now};
    // The table follows the fixture's order, so a state added or moved there shifts every later
    // expectation.
    const auto states = everyConnectionState();
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(quitDecision(states[i]), expected[i])
            << states[i].displayLabel(AppLanguage::english).toStdString();
    }
}

TEST(QuitDecisionTest, NoStateYetQuitsAtOnce)
{
    EXPECT_EQ(quitDecision(std::nullopt), now);
}

} // namespace
