/*
 * Checks the text of the first-run onboarding card and the tunnel approval card in English and
 * Chinese against PlatformNames and literal strings. Each step and instruction carries a number
 * that starts at 1. With AppLanguage::system, the language is resolved through the FixedLanguages
 * test double, and the content must equal that of the matching explicit language.
 */
#include "Platform/PlatformNames.h"
#include "UI/Shell/SetupCards.h"

#include "support/FixedLanguages.h"

#include <gtest/gtest.h>

namespace {

// The cards about the tunnel's approval speak of this platform's one approval, given in its
// authorisation prompt, and offer no button for a settings page it does not have.
TEST(SetupCardsTest, TheApprovalTextsNameThisPlatformsPromptInBothLanguages)
{
    const FirstRunOnboardingContent english = firstRunOnboardingContent(AppLanguage::english);
    EXPECT_EQ(english.title, QStringLiteral("set up Linux once"));
    EXPECT_EQ(english.message, PlatformNames::firstRunApprovalsIntro());
    // Two steps: the first is built from the platform's approval title and detail with a symbol
    // name, and the second is plain text.
    ASSERT_EQ(english.steps.size(), 2);
    EXPECT_EQ(english.steps[0],
              (SetupStep{1, QStringLiteral("gearshape.2"), PlatformNames::tunnelApprovalTitle(),
                         PlatformNames::tunnelApprovalFirstRunDetail()}));
    EXPECT_EQ(english.steps[1].number, 2);
    EXPECT_EQ(english.steps[1].title, QStringLiteral("connect normally after that"));
    EXPECT_EQ(english.steps[1].detail,
              QStringLiteral("server picking and diagnostics stay here in the app. You "
                             "only do the Linux approval path once."));

    const FirstRunOnboardingContent chinese = firstRunOnboardingContent(AppLanguage::chinese);
    EXPECT_EQ(chinese.title, QStringLiteral("设置一次 Linux"));
    EXPECT_EQ(chinese.steps[1].detail,
              QStringLiteral("服务器选择和诊断都在应用里。Linux 批准流程只需要做一次。"));

    // The approval card is checked only in Chinese, against the platform's Chinese texts.
    const SystemExtensionApprovalContent approval = systemExtensionApprovalContent(AppLanguage::chinese);
    EXPECT_EQ(approval.title, PlatformNames::tunnelApprovalTitleChinese());
    EXPECT_EQ(approval.message, PlatformNames::tunnelApprovalReasonChinese());
    ASSERT_EQ(approval.instructions.size(), 2);
    EXPECT_EQ(approval.instructions[1],
              (ApprovalInstruction{2, PlatformNames::tunnelApprovalInstructionsChinese()[1]}));
    // No open-settings button is offered, because there is no settings page to open.
    EXPECT_FALSE(approval.showsOpenSettings);
    EXPECT_EQ(approval.retryLabel, QStringLiteral("重试"));
}

TEST(SetupCardsTest, TheSystemLanguageIsResolvedAndTheListsReadAsLists)
{
    FixedLanguages languages;
    // A Chinese locale tag is set as the system language, so `system` must resolve to Chinese for
    // both cards.
    languages.languages = {QStringLiteral("zh-Hans-CN")};
    EXPECT_EQ(systemExtensionApprovalContent(AppLanguage::system),
              systemExtensionApprovalContent(AppLanguage::chinese));
    EXPECT_EQ(firstRunOnboardingContent(AppLanguage::system),
              firstRunOnboardingContent(AppLanguage::chinese));

    const FirstRunOnboardingContent content = firstRunOnboardingContent(AppLanguage::english);
    // stepList holds one variant for each step, and its first entry converts back to the same
    // SetupStep.
    EXPECT_EQ(content.stepList().size(), content.steps.size());
    EXPECT_EQ(content.stepList().first().value<SetupStep>(), content.steps.first());
}

} // namespace
