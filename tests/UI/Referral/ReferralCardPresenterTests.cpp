/*
 * Tests ReferralCardPresenter's pure formatting functions with tables of inputs and expected
 * English and Chinese output. The functions covered are the slots line, payout line, share link,
 * code length check and normalisation, credit message and redeem-error mapping. No fakes or clock
 * are involved; each case calls one function and compares its result.
 */
#include "UI/Referral/ReferralCardPresenter.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <QUrlQuery>

#include <optional>

using namespace ReferralCardPresenter;

namespace {

const AppLanguage en = AppLanguage::english;
const AppLanguage zh = AppLanguage::chinese;

// The argument order differs from ReferralStatus's field order: the third field is always 0, and
// maxUses comes after dollars.
ReferralStatus statusWith(std::optional<QString> code, qint64 signups, qint64 maxUses, qint64 dollars,
                          qint64 slotsRemaining)
{
    return ReferralStatus{std::move(code), signups, 0, dollars, maxUses, slotsRemaining, std::nullopt};
}

} // namespace

TEST(ReferralCardPresenterTest, SlotsLineCountsSignupsUntilNoSlotIsLeft)
{
    struct Case
    {
        std::optional<ReferralStatus> status;
        QString english, chinese;
    };
    // No status gives empty text; zero or negative remaining slots give "all slots used." even
    // with no signups; otherwise the line shows signups out of maxUses and the dollar amount.
    const Case cases[] = {
        {std::nullopt, "", ""},
        {statusWith("A", 2, 2, 5, 0), "all slots used.", "名额已用完。"},
        {statusWith("A", 0, 2, 5, -3), "all slots used.", "名额已用完。"},
        {statusWith("A", 1, 2, 5, 1), "1 of 2 signed up. you'll earn $5 when both join.",
         "1 / 2 已注册。两人都加入后你就得到 $5。"},
        {statusWith("A", 0, 2, 5, 2), "0 of 2 signed up. you'll earn $5 when both join.",
         "0 / 2 已注册。两人都加入后你就得到 $5。"},
        {statusWith("A", 5, 10, 12, 5), "5 of 10 signed up. you'll earn $12 when both join.",
         "5 / 10 已注册。两人都加入后你就得到 $12。"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(slotsLine(c.status, en), c.english);
        EXPECT_EQ(slotsLine(c.status, zh), c.chinese);
    }
}

TEST(ReferralCardPresenterTest, PayoutLineShowsOnlyOnceTheCreditWasPaid)
{
    ReferralStatus status = statusWith("A", 2, 2, 5, 0);
    EXPECT_EQ(payoutLine(status, en), std::nullopt);
    // Setting any credit time makes the line appear; the time itself is not part of the text.
    status.payoutCreditedAt = ServiceTime(std::chrono::seconds(1'800'000'000));
    EXPECT_EQ(payoutLine(status, en), "earned $5 credit · applied to your next invoice.");
    EXPECT_EQ(payoutLine(status, zh), "已获得 $5 抵扣 · 将在下次账单中体现。");
}

TEST(ReferralCardPresenterTest, ShareLinkCarriesTheCodeAsOneQueryValue)
{
    const QString site = QStringLiteral("https://quorvane.example");
    struct Case
    {
        const char *name;
        std::optional<ReferralStatus> status;
        QString website;
        std::optional<QString> link;
    };
    // An empty code counts as no code. &, =, # and space are percent-encoded, while -, _, . and ~
    // are left as they are. The website's port is kept, but its path, query and fragment are
    // replaced by "/?ref=". An empty website gives no link.
    const Case cases[] = {
        {"no status", std::nullopt, site, std::nullopt},
        {"no code", statusWith(std::nullopt, 0, 2, 5, 2), site, std::nullopt},
        {"empty code", statusWith("", 0, 2, 5, 2), site, std::nullopt},
        {"ordinary code", statusWith("QV-DEMO_7.x~", 0, 2, 5, 2), site,
         "https://quorvane.example/?ref=QV-DEMO_7.x~"},
        {"ampersand", statusWith("A&admin=1", 0, 2, 5, 2), site,
         "https://quorvane.example/?ref=A%26admin%3D1"},
        {"fragment and blank", statusWith("A#B C", 0, 2, 5, 2), site,
         "https://quorvane.example/?ref=A%23B%20C"},
        {"site with a path", statusWith("QV", 0, 2, 5, 2), "https://quorvane.example:8443/app/?x=1#top",
         "https://quorvane.example:8443/?ref=QV"},
        {"no site", statusWith("QV", 0, 2, 5, 2), "", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<QString> link = shareURL(c.status, c.website);
        EXPECT_EQ(link, c.link) << c.name;
        if (link) {
            // Decoding the query must give back exactly one ref pair equal to the code, so nothing
            // in a code can add another parameter.
            const QUrlQuery query{QUrl(*link)};
            EXPECT_EQ(query.queryItems(QUrl::FullyDecoded),
                      (QList<QPair<QString, QString>>{{"ref", *c.status->code}}))
                << c.name;
        }
    }
}

TEST(ReferralCardPresenterTest, CodeIsRedeemableWithFourToSixteenCharactersAfterTrimming)
{
    struct Case
    {
        QString typed;
        bool redeemable;
    };
    // Trimming removes ideographic and no-break spaces too, while an inner space counts as a
    // character. A flag, a joined family emoji and e with a combining accent each count as one
    // character.
    const Case cases[] = {
        {"", false},
        {"ABC", false},
        {"  ABC \t", false},
        {"ABCD", true},
        {" \u3000ABCD\u00A0 ", true},
        {"ABCDEFGHIJKLMNOP", true},
        {"  ABCDEFGHIJKLMNOP  ", true},
        {"ABCDEFGHIJKLMNOPQ", false},
        {"A B", false},
        // User-perceived characters: each emoji counts once, however many code units it takes.
        {"😀😀😀", false},
        {"😀😀😀😀", true},
        {"👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧", true},
        {"🇯🇵🇯🇵🇯🇵", false},
        {"e\u0301e\u0301e\u0301", false},
        {QString(17, QChar(u'é')), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isRedeemableLength(c.typed), c.redeemable) << c.typed.toStdString();
    }
    // Normalising trims Unicode whitespace and upper-cases.
    EXPECT_EQ(normalizedCode(" \tqv-abc\u3000"), "QV-ABC");
}

TEST(ReferralCardPresenterTest, CreditIsAnnouncedInWholeDollarsRoundedTowardZero)
{
    struct Case
    {
        qint64 cents;
        QString english, chinese;
    };
    // Cents are divided by 100 and truncated, so 250 gives 2, 99 gives 0 and -150 gives -1 rather
    // than -2.
    const Case cases[] = {
        {250, "code redeemed. $2 credit applied to your next invoice.",
         "兑换成功，已为你在下次账单减免 $2。"},
        {99, "code redeemed. $0 credit applied to your next invoice.", "兑换成功，已为你在下次账单减免 $0。"},
        {500, "code redeemed. $5 credit applied to your next invoice.",
         "兑换成功，已为你在下次账单减免 $5。"},
        {-150, "code redeemed. $-1 credit applied to your next invoice.",
         "兑换成功，已为你在下次账单减免 $-1。"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(creditMessage(c.cents, en), c.english);
        EXPECT_EQ(creditMessage(c.cents, zh), c.chinese);
    }
}

TEST(ReferralCardPresenterTest, RefusalsOfA400HaveTheCardsOwnTextsAndEverythingElseTheServiceMessage)
{
    struct Case
    {
        APIError error;
        QString english, chinese;
    };
    const auto refusal = [](const char *code) { return APIError::server(400, QString::fromUtf8(code)); };
    // Only these five lower-case codes on a 400 get the card's own texts.
    const Case known[] = {
        {refusal("invalid_code"), "that code isn't valid.", "邀请码无效。"},
        {refusal("code_full"), "that code already has 2 redemptions.", "该邀请码已被使用 2 次。"},
        {refusal("self_referral"), "you can't redeem your own code.", "不能兑换自己的邀请码。"},
        {refusal("already_redeemed"), "you've already redeemed a code.", "你已兑换过邀请码。"},
        {refusal("already_referred"), "a referrer is already attached to your account.",
         "你的账号已绑定推荐人。"},
    };
    for (const Case &c : known) {
        EXPECT_EQ(mapRedeemError(c.error, en), c.english);
        EXPECT_EQ(mapRedeemError(c.error, zh), c.chinese);
    }
    // An unknown code, a known code in the wrong case, a 400 without a code, a known code with
    // 409, a transport error and an unauthorized error all fall back to the service's user
    // message.
    const APIError generic[] = {
        refusal("no_such_code"),
        refusal("CODE_FULL"),
        APIError::server(400, std::nullopt),
        APIError::server(409, QStringLiteral("code_full")),
        APIError::transport(QNetworkReply::ConnectionRefusedError),
        APIError::unauthorized(),
    };
    for (const APIError &error : generic) {
        for (const AppLanguage language : {en, zh}) {
            EXPECT_EQ(mapRedeemError(error, language), error.userMessage(language))
                << error.description().toStdString();
            // The fallback text is never empty.
            EXPECT_FALSE(mapRedeemError(error, language).isEmpty());
        }
    }
}
