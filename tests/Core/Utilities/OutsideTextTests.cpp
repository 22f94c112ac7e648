/*
 * Tests the OutsideText helpers for text that comes from outside sources: removing bidirectional
 * control characters, shortening at code-point boundaries with a trailing ellipsis, and bounding
 * long messages. The last test feeds a 16 MiB string through APIError and ConnectionError messages
 * in both languages. It checks that each message embeds only a shortened copy of that string.
 */
#include "Core/API/APIError.h"
#include "Core/Tunnel/ConnectionError.h"
#include "Core/Utilities/OutsideText.h"

#include <gtest/gtest.h>

namespace {

TEST(OutsideText, BidiControlsAreDroppedAndEverythingElseKept)
{
    // The twelve embedding, override, isolate and mark characters; each one placed inside a word
    // must disappear entirely, leaving the word joined.
    for (char16_t control : {u'\u202A', u'\u202B', u'\u202C', u'\u202D', u'\u202E', u'\u2066', u'\u2067',
                             u'\u2068', u'\u2069', u'\u200E', u'\u200F', u'\u061C'}) {
        EXPECT_EQ(
            OutsideText::withoutBidiControls(QStringLiteral("tro") + QChar(control) + QStringLiteral("jan")),
            QStringLiteral("trojan"))
            << int(control);
    }
    // Letters of right-to-left scripts, joiners and markup are the text itself.
    const QString kept = QString::fromUtf16(u"طوكيو \u200D👩‍💻 <b>x</b>");
    EXPECT_EQ(OutsideText::withoutBidiControls(kept), kept);
}

TEST(OutsideText, ShortenedCutsBetweenCodePoints)
{
    const QChar ellipsis(0x2026);
    EXPECT_EQ(OutsideText::shortened(QStringLiteral("abcdef"), 6), QStringLiteral("abcdef"));
    // The limit counts the ellipsis: a 7-character input with limit 6 keeps five characters plus
    // the ellipsis, while exactly 6 characters fit unchanged.
    EXPECT_EQ(OutsideText::shortened(QStringLiteral("abcdefg"), 6), QStringLiteral("abcde") + ellipsis);
    // "ab" then an emoji (two UTF-16 units) across the cut: the whole emoji goes.
    const QString emoji = QString::fromUtf16(u"ab😀cdef");
    EXPECT_EQ(OutsideText::shortened(emoji, 4), QStringLiteral("ab") + ellipsis);
    EXPECT_EQ(OutsideText::shortened(emoji, 5), QString::fromUtf16(u"ab😀") + ellipsis);
    // With a limit of 0 the result is still the lone ellipsis, one character over the limit.
    EXPECT_EQ(OutsideText::shortened(QStringLiteral("abc"), 0), QString(ellipsis));
}

TEST(OutsideText, AHugeServiceMessageContributesAFewHundredCharacters)
{
    // 16 << 20 gives 16,777,216 copies of 'E', followed by a right-to-left override at the very
    // end, beyond any cut.
    const QString huge = QString(16 << 20, QLatin1Char('E')) + QChar(0x202E);
    const QString bounded = OutsideText::message(huge);
    EXPECT_EQ(bounded.size(), OutsideText::messageLimit);
    EXPECT_TRUE(bounded.endsWith(QChar(0x2026)));

    const APIError server = APIError::server(500, huge);
    const ConnectionError config = ConnectionError::invalidConfig(huge);
    const QString texts[] = {server.englishMessage(),
                             server.chineseMessage(),
                             APIError::decoding(huge).englishMessage(),
                             APIError::unknown(huge).chineseMessage(),
                             config.userMessage(AppLanguage::english),
                             config.userMessage(AppLanguage::chinese)};
    for (const QString &text : texts) {
        EXPECT_LT(text.size(), OutsideText::messageLimit + 80) << text.left(40).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("eeee…")) || text.contains(QStringLiteral("EEEE…")))
            << text.left(40).toStdString();
    }
    EXPECT_TRUE(server.englishMessage().endsWith(QStringLiteral("ee….")));
}

} // namespace
