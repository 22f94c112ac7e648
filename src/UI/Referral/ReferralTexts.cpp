/*
 * Builds the referral card's fixed texts for one language by filling every field of a fresh
 * ReferralTexts, each from an English and a Chinese form handed to localized with the language.
 * The properties are constant, so a change of language needs a new call to in rather than an
 * update of the fields.
 */
#include "UI/Referral/ReferralTexts.h"

#include "UI/Shared/Localized.h"

ReferralTexts ReferralTexts::in(AppLanguage language)
{
    ReferralTexts texts;
    texts.inviteTitle = localized(language, u"invite friends", u"邀请朋友");
    // The amounts and the friend limit are written into this text, unlike slotsLine, which reads
    // them from the status.
    texts.inviteSubtitle = localized(
        language,
        u"give $5, get $5. share your code with up to 2 friends. your $5 lands when both have joined.",
        u"送 5 美元，得 5 美元。最多分享给 2 位朋友。两人都加入后，你的 $5 就到账。");
    texts.codeLabel = localized(language, u"your code", u"你的邀请码");
    texts.progressLabel = localized(language, u"progress", u"进度");
    texts.loadingText = localized(language, u"loading…", u"加载中…");
    texts.redeemTitle = localized(language, u"redeem a code", u"兑换邀请码");
    texts.redeemSubtitle = localized(
        language, u"got a friend's code? enter it here for $5 off your next invoice. one code per account.",
        u"拿到朋友的邀请码？输入即可在下次账单减免 $5。每个账号只能使用一次。");
    texts.codePlaceholder = localized(language, u"enter code", u"输入邀请码");
    texts.copyLink = localized(language, u"copy link", u"复制链接");
    texts.copied = localized(language, u"copied", u"已复制");
    texts.redeem = localized(language, u"redeem", u"兑换");
    texts.redeeming = localized(language, u"redeeming…", u"兑换中…");
    return texts;
}
