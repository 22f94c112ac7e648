#include "Core/Security/HeldSecrets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

const QString mark = QStringLiteral("REDACTED");

QString hidden(const QString &text)
{
    return HeldSecrets::hide(text, mark);
}

// The text of a JSON string holding value, without its quotes, as Qt writes it.
QString jsonEscaped(const QString &value)
{
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    // A compact one-element array reads ["..."], so dropping two characters at each end leaves
    // just the escaped string body.
    return array.mid(2, array.size() - 4);
}

// As encoders that write ASCII only do: "/" as "\/" and everything beyond ASCII as "\u" escapes.
QString asciiJsonEscaped(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        if (c == u'"' || c == u'\\' || c == u'/') {
            out += u'\\' + QString(c);
        } else if (c.unicode() >= 0x80) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

QString lowerHex(QString percentEncoded)
{
    static const QRegularExpression escape(QStringLiteral("%[0-9A-F]{2}"));
    QRegularExpressionMatchIterator it = escape.globalMatch(percentEncoded);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Each replacement has the same length as the match, so the offsets of later matches stay
        // valid while the string is edited.
        percentEncoded.replace(match.capturedStart(), 3, match.captured().toLower());
    }
    return percentEncoded;
}

TEST(HeldSecretTest, AHeldValueIsHiddenInEveryEscapingItIsEchoedIn)
{
    // The value mixes a quote, a space, a slash, a backslash, a non-ASCII letter, a non-BMP emoji
    // and URL-special characters, so every escaping below changes it.
    const QString value = QStringLiteral("pa\"s s/w\\\u00f6rd\U0001F600&=+");
    const HeldSecret held(value);
    const QString percent = QString::fromLatin1(QUrl::toPercentEncoding(value));
    struct Case
    {
        const char *name;
        QString echo;
    };
    const Case cases[] = {
        {"as it is", value},
        {"percent-encoded", percent},
        {"percent-encoded in small letters", lowerHex(percent)},
        {"form-encoded", QString::fromLatin1(QUrl::toPercentEncoding(value, " ")).replace(u' ', u'+')},
        {"in a JSON string", jsonEscaped(value)},
        {"in JSON quoted within JSON", jsonEscaped(jsonEscaped(value))},
        {"in ASCII-only JSON", asciiJsonEscaped(value)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This guards the helpers: an echo shorter than the value would mean an escaping dropped
        // characters.
        ASSERT_TRUE(c.echo.size() >= value.size()) << c.echo.toStdString();
        EXPECT_EQ(hidden("before " + c.echo + " after"), "before " + mark + " after") << c.echo.toStdString();
    }
}

TEST(HeldSecretTest, AValueIsHiddenOnlyWhileItIsHeld)
{
    const QString text = QStringLiteral("old-token new-token abc abcd");
    auto held = std::make_unique<HeldSecret>(QStringLiteral("old-token"));
    EXPECT_EQ(hidden(text), "REDACTED new-token abc abcd");
    // hold replaces the held value, so the old token shows again and the new one is hidden.
    held->hold(QStringLiteral("new-token"));
    EXPECT_EQ(hidden(text), "old-token REDACTED abc abcd");
    held->release();
    EXPECT_EQ(hidden(text), text);
    held->hold(QStringLiteral("new-token"));
    // Destroying the holder releases its value just as release does.
    held.reset();
    EXPECT_EQ(hidden(text), text);

    // Very short values would wipe ordinary words: they are never held.
    const HeldSecret tiny(QStringLiteral("abc"));
    const HeldSecret empty{QString()};
    EXPECT_EQ(hidden(text), text);
    // Four characters is the shortest length that gets held; "abc" in the same text stays visible.
    const HeldSecret shortest(QStringLiteral("abcd"));
    EXPECT_EQ(hidden(text), "old-token new-token abc REDACTED");
}

TEST(HeldSecretTest, AValueThatBeginsAnotherLeavesNoPartOfTheLongerOneBehind)
{
    const HeldSecret shorter(QStringLiteral("tok-1234"));
    const HeldSecret longer(QStringLiteral("tok-1234-5678"));
    // The longer value must win where both match, or its "-5678" tail would be left visible after
    // the shorter one replaced its start.
    EXPECT_EQ(hidden(QStringLiteral("a tok-1234-5678 b tok-1234 c")), "a REDACTED b REDACTED c");
}

// Each thread keeps its own compiled search: a change made on another thread must reach it.
TEST(HeldSecretTest, AnotherThreadSeesEveryChange)
{
    HeldSecret held(QStringLiteral("first-secret"));
    std::promise<void> changed;
    std::promise<QString> before;
    std::promise<QString> after;
    std::thread reader([&] {
        before.set_value(hidden(QStringLiteral("first-secret second-secret")));
        // The reader blocks here so that its second hide runs strictly after the main thread has
        // called hold.
        changed.get_future().wait();
        after.set_value(hidden(QStringLiteral("first-secret second-secret")));
    });
    EXPECT_EQ(before.get_future().get(), "REDACTED second-secret");
    held.hold(QStringLiteral("second-secret"));
    changed.set_value();
    EXPECT_EQ(after.get_future().get(), "first-secret REDACTED");
    reader.join();
}

} // namespace
