/*
 * Turns the loaded referral status and the service's replies into the referral card's strings: the
 * share link, the slots and payout lines, the typed code's sent form and length check, the success
 * line and the refusal texts. Every function is stateless and reads only its arguments, so they
 * can be called in any order and as often as the card redraws. refusalText is reached only through
 * mapRedeemError, and only for a server 400 whose message names a refusal the card knows.
 */
#include "UI/Referral/ReferralCardPresenter.h"

#include "UI/Shared/Localized.h"
#include "UI/Shared/UserText.h"

#include <QUrl>

namespace ReferralCardPresenter {

namespace {

// Both bounds are inclusive and are checked after trimming, so "  ab12 " (4 characters) qualifies
// and "abc" (3) does not.
constexpr qsizetype minimumCodeLength = 4;
constexpr qsizetype maximumCodeLength = 16;

// Gives the card's wording for each known refusal; the counts in these texts are written into the
// strings and are not read from any status.
QString refusalText(ReferralRedeemError refusal, AppLanguage language)
{
    switch (refusal) {
    case ReferralRedeemError::invalidCode:
        return localized(language, u"that code isn't valid.", u"邀请码无效。");
    case ReferralRedeemError::codeFull:
        return localized(language, u"that code already has 2 redemptions.", u"该邀请码已被使用 2 次。");
    case ReferralRedeemError::selfReferral:
        return localized(language, u"you can't redeem your own code.", u"不能兑换自己的邀请码。");
    case ReferralRedeemError::alreadyRedeemed:
        return localized(language, u"you've already redeemed a code.", u"你已兑换过邀请码。");
    case ReferralRedeemError::alreadyReferred:
        return localized(language, u"a referrer is already attached to your account.",
                         u"你的账号已绑定推荐人。");
    }
    // Reached only for a value outside the listed enumerators, which then yields an empty string.
    return {};
}

} // namespace

std::optional<QString> shareURL(const std::optional<ReferralStatus> &status, const QString &websiteURL)
{
    // A missing status, a missing code and an empty code all give no link, so the card never
    // offers a link ending in "ref=".
    if (!status || !status->code || status->code->isEmpty()) {
        return std::nullopt;
    }
    const QUrl site(websiteURL);
    // Requiring a scheme and a host turns away input such as "example.com", which QUrl takes as a
    // bare path with no scheme or host.
    if (!site.isValid() || site.scheme().isEmpty() || site.host().isEmpty()) {
        return std::nullopt;
    }
    const QString root =
        site.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
            .toString();
    // Encoded as a query value, so "&", "#" or a blank in a code can neither end the value nor add to the
    // link.
    return root + QStringLiteral("/?ref=") + QString::fromLatin1(QUrl::toPercentEncoding(*status->code));
}

QString slotsLine(const std::optional<ReferralStatus> &status, AppLanguage language)
{
    // Without a status the line is empty rather than the used-up text.
    if (!status) {
        return {};
    }
    // Zero or fewer slots left shows only the used-up text, whatever the signup counts are.
    if (status->slotsRemaining < 1) {
        return localized(language, u"all slots used.", u"名额已用完。");
    }
    // With signups 1, maxUses 2 and dollarsPerSide 5 the English line reads "1 of 2 signed up.
    // you'll earn $5 when both join."
    const QString signups = QString::number(status->signups);
    const QString maxUses = QString::number(status->maxUses);
    const QString dollars = QString::number(status->dollarsPerSide);
    return AppLanguages::text(
        language,
        signups + QStringLiteral(" of ") + maxUses + QStringLiteral(" signed up. you'll earn $") + dollars +
            QStringLiteral(" when both join."),
        signups + QStringLiteral(" / ") + maxUses + QStringLiteral(" 已注册。两人都加入后你就得到 $") +
            dollars + QStringLiteral("。"));
}

std::optional<QString> payoutLine(const ReferralStatus &status, AppLanguage language)
{
    // Only the presence of payoutCreditedAt matters here; its value is never read.
    if (!status.payoutCreditedAt) {
        return std::nullopt;
    }
    const QString dollars = QString::number(status.dollarsPerSide);
    return AppLanguages::text(
        language,
        QStringLiteral("earned $") + dollars + QStringLiteral(" credit · applied to your next invoice."),
        QStringLiteral("已获得 $") + dollars + QStringLiteral(" 抵扣 · 将在下次账单中体现。"));
}

QString normalizedCode(const QString &typed)
{
    // For example " ab12 " is sent as "AB12".
    return UserText::trimmingBlanks(typed).toUpper();
}

bool isRedeemableLength(const QString &typed)
{
    // The same trimming as normalizedCode, but counted in user-perceived characters rather than
    // UTF-16 units, so a character made of several units counts once.
    const qsizetype length = UserText::characterCount(UserText::trimmingBlanks(typed));
    return length >= minimumCodeLength && length <= maximumCodeLength;
}

QString creditMessage(qint64 creditCents, AppLanguage language)
{
    // Integer division rounds toward zero, as the whole-dollar credit does.
    const QString dollars = QString::number(creditCents / 100);
    // With 599 cents the line shows "$5"; with 99 cents it shows "$0".
    return AppLanguages::text(language,
                              QStringLiteral("code redeemed. $") + dollars +
                                  QStringLiteral(" credit applied to your next invoice."),
                              QStringLiteral("兑换成功，已为你在下次账单减免 $") + dollars +
                                  QStringLiteral("。"));
}

QString mapRedeemError(const APIError &error, AppLanguage language)
{
    // Only a server error with status 400 that carries a message is checked against the known
    // refusals; every other error, and a 400 whose message names no known refusal, falls through
    // to the error's own user message.
    if (error.kind() == APIError::Kind::server && error.status() == 400 && error.message()) {
        if (const auto refusal = ReferralRedeemErrors::fromRawValue(*error.message())) {
            return refusalText(*refusal, language);
        }
    }
    return error.userMessage(language);
}

} // namespace ReferralCardPresenter
