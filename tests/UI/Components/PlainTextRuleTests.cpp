/*
 * Enforces a plain-text rule over every shipped QML source. Files must not use a bare Text
 * element, and each TextEdit or TextArea must be matched by at least as many PlainText format
 * settings. A second test loads QVText and checks that it reports the plain format and shows
 * markup characters literally.
 */
#include "UI/Fixtures/ShippedQml.h"
#include "support/QmlHarness.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Counts the matches that globalMatch returns one after another. With an empty text the count is
// 0.
int count(const QRegularExpression &pattern, const QString &text)
{
    int n = 0;
    for (auto matches = pattern.globalMatch(text); matches.hasNext(); matches.next())
        ++n;
    return n;
}

TEST(PlainTextRule, EveryShippedTextIsPlain)
{
    const QMap<QString, QString> sources = shippedQml();
    // Requiring more than 30 files stops the rule from passing when the fixture finds nothing.
    ASSERT_GT(sources.size(), 30);
    // A bare Text (or one of Qt's editors without a format) would render markup from a service.
    const QRegularExpression bareText(QStringLiteral(R"((^|[^\w.])Text\s*\{)"));
    const QRegularExpression editor(QStringLiteral(R"((^|[^\w.])(TextEdit|TextArea)\s*\{)"));
    const QRegularExpression plainEditor(QStringLiteral(R"(textFormat:\s*TextEdit\.PlainText)"));
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        // QVText.qml is the one file allowed to wrap Text directly.
        if (it.key().endsWith(QLatin1String("/QVText.qml")))
            continue;
        EXPECT_FALSE(bareText.match(it.value()).hasMatch())
            << it.key().toStdString() << " uses Text, not QVText";
        // Counts are compared, not paired: a file with two editors needs at least two PlainText
        // lines anywhere in it.
        EXPECT_LE(count(editor, it.value()), count(plainEditor, it.value()))
            << it.key().toStdString() << " has an editor without a plain format";
    }
}

TEST(PlainTextRule, TheTextComponentShowsMarkupAsWritten)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(R"(
import QtQuick
import Quorvane.UI.Components
QVText { objectName: "shown"; text: "<b>bold</b>" }
)")) << harness.errors().toStdString();
    EXPECT_EQ(harness.property(QStringLiteral("shown"), "textFormat").toInt(), 0 /* Text.PlainText */);
    // The literal tags come back as the shown string, so nothing was rendered as bold.
    EXPECT_EQ(shownTexts(harness.root()), QStringList{QStringLiteral("<b>bold</b>")});
}

} // namespace
