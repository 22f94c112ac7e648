/*
 * Checks layoutFaults against small QML scenes, each placed inside a root Item and loaded into a
 * 300×200 window. Each case gives the start of the single fault expected, or an empty string when
 * the scene must pass. Faults sit beside near misses that must stay clean. One pair is an overlap
 * hidden by an opaque card, which passes, and one seen through a translucent scrim, which fails.
 * Another is an overflowing text, which fails, and the same text elided, which passes.
 */
#include "support/LayoutCheck.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    const char *body;
    // The start of the one fault expected; empty when the layout holds.
    const char *fault;
};

const Case cases[] = {
    {"texts apart", R"(
        Text { text: "status" }
        Text { y: 30; text: "connected" })",
     ""},
    {"planted overlap", R"(
        Text { text: "status" }
        Text { x: 10; y: 4; text: "connected" })",
     "texts overlap"},
    {"a text under an opaque card drawn above it", R"(
        Text { text: "status" }
        Rectangle { width: 200; height: 40; color: "white"; Text { text: "settings" } })",
     ""},
    {"a text under a see-through scrim", R"(
        Text { text: "status" }
        Rectangle { width: 200; height: 40; color: "#80000000"; Text { text: "settings" } })",
     "texts overlap"},
    {"a long text running out of its card", R"(
        Rectangle { width: 80; height: 30; color: "white"
            Text { width: 80; text: "a server name far too long for the card" } })",
     "outside its card"},
    {"the same text elided", R"(
        Rectangle { width: 80; height: 30; color: "white"
            Text { width: 80; elide: Text.ElideRight; text: "a server name far too long for the card" } })",
     ""},
    {"a control running out of its card", R"(
        Rectangle { width: 80; height: 30; color: "white"
            Item { x: 60; width: 40; height: 20; activeFocusOnTab: true } })",
     "outside its card"},
    {"a text cut by a clip", R"(
        Item { width: 200; height: 10; clip: true; Text { text: "connected" } })",
     "cut by a clip"},
    {"a text past the window's edge", R"(
        Text { x: 270; text: "connected to tokyo" })",
     "cut by a clip"},
    {"a text half scrolled out of a scroll area", R"(
        Flickable { width: 200; height: 40; clip: true; contentHeight: 200; contentY: 20
            Text { y: 10; text: "connected" }
            Text { y: 150; text: "hidden below" } })",
     ""},
};

TEST(LayoutCheck, FindsWhatAPersonWouldSeeAsBroken)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each case, so no scene carries into the next.
        QmlHarness harness;
        // The body is wrapped in a root Item and shown at 300×200, so a text at x 270 runs past
        // the window's right edge.
        ASSERT_TRUE(harness.load(QByteArray("import QtQuick\nItem {\n") + c.body + "\n}", QSize(300, 200)))
            << harness.errors().toStdString();
        const QStringList faults = layoutFaults(harness.window());
        // An empty fault means none may be reported; otherwise exactly one must be, and it must
        // begin with the expected words.
        if (*c.fault == '\0') {
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        } else {
            ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
            EXPECT_TRUE(faults.first().startsWith(QLatin1String(c.fault))) << faults.first().toStdString();
        }
    }
}

} // namespace
