/*
 * Builds the content of the first-run and tunnel-approval cards in the resolved interface
 * language. Platform-specific wording comes from PlatformNames, and fixed wording from English and
 * Chinese pairs. The list members reach QML as variant lists of gadgets through the shared helper
 * below.
 */
#include "UI/Shell/SetupCards.h"

#include "Platform/PlatformNames.h"

using namespace Qt::StringLiterals;

namespace {

// Wraps each gadget in a QVariant so QML can read the list, keeping the order; an empty list gives
// an empty variant list.
template <typename T>
QVariantList variantList(const QList<T> &values)
{
    QVariantList list;
    list.reserve(values.size());
    for (const T &value : values) {
        list.append(QVariant::fromValue(value));
    }
    return list;
}

} // namespace

QVariantList FirstRunOnboardingContent::stepList() const
{
    return variantList(steps);
}

QVariantList SystemExtensionApprovalContent::instructionList() const
{
    return variantList(instructions);
}

FirstRunOnboardingContent firstRunOnboardingContent(AppLanguage language)
{
    // Resolved first, so the lambda captures a concrete language rather than the system choice.
    language = AppLanguages::resolved(language);
    const auto t = [language](const QString &english, const QString &chinese) {
        return AppLanguages::text(language, english, chinese);
    };
    const QString os = PlatformNames::osName();
    // The platform asks once, for its tunnel service: there is no separate approval of a VPN
    // configuration to explain, so the steps are that approval and the ordinary connect.
    return {
        .title = t(u"set up %1 once"_s.arg(os), u"设置一次 %1"_s.arg(os)),
        .message = t(PlatformNames::firstRunApprovalsIntro(), PlatformNames::firstRunApprovalsIntroChinese()),
        .steps =
            {
                {
                    .number = 1,
                    .icon = u"gearshape.2"_s,
                    .title =
                        t(PlatformNames::tunnelApprovalTitle(), PlatformNames::tunnelApprovalTitleChinese()),
                    .detail = t(PlatformNames::tunnelApprovalFirstRunDetail(),
                                PlatformNames::tunnelApprovalFirstRunDetailChinese()),
                },
                {
                    .number = 2,
                    .icon = u"bolt.horizontal"_s,
                    .title = t(u"connect normally after that"_s, u"之后正常连接"_s),
                    .detail = t(u"server picking and diagnostics stay here in the app. You only do the %1 "
                                u"approval path once."_s.arg(os),
                                u"服务器选择和诊断都在应用里。%1 批准流程只需要做一次。"_s.arg(os)),
                },
            },
    };
}

SystemExtensionApprovalContent systemExtensionApprovalContent(AppLanguage language)
{
    language = AppLanguages::resolved(language);
    const auto t = [language](const QString &english, const QString &chinese) {
        return AppLanguages::text(language, english, chinese);
    };
    // The language is picked here directly rather than through t, because the instructions are a
    // whole list. After resolution, any language other than Chinese gets the English list, which
    // is why the system choice must be resolved just above.
    const QStringList texts = language == AppLanguage::chinese
                                  ? PlatformNames::tunnelApprovalInstructionsChinese()
                                  : PlatformNames::tunnelApprovalInstructions();
    QList<ApprovalInstruction> instructions;
    // Numbers start at 1 in list order, so three texts give instructions 1, 2 and 3; an empty list
    // gives a card with no instructions.
    for (qsizetype index = 0; index < texts.size(); ++index) {
        instructions.append({.number = int(index) + 1, .text = texts[index]});
    }
    // Whether the settings button shows follows the platform flag alone, never the language.
    return {
        .title = t(PlatformNames::tunnelApprovalTitle(), PlatformNames::tunnelApprovalTitleChinese()),
        .message = t(PlatformNames::tunnelApprovalReason(), PlatformNames::tunnelApprovalReasonChinese()),
        .instructions = instructions,
        .showsOpenSettings = PlatformNames::hasExtensionSettingsPane,
        .retryLabel = t(PlatformNames::tunnelApprovalRetry(), PlatformNames::tunnelApprovalRetryChinese()),
    };
}
