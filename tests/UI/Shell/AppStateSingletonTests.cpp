#include "App/AppState.h"
#include "UI/Shell/InterfaceEngine.h"

#include "App/AppStateHarness.h"
#include "support/QmlHarness.h"

// Screens reach the application state as a singleton, the one handed over before their engine was made.
class QmlAppStateSingleton : public AppStateFixture
{};

TEST_F(QmlAppStateSingleton, ScreensReadTheCurrentApplicationState)
{
    makeState();
    InterfaceEngine::setAppState(state.get());
    QmlHarness harness;
    ASSERT_TRUE(harness.load(R"(
import QtQuick
import Quorvane.App
Item { objectName: "probe"; property string kind: AppState.connectionStateKind }
)")) << harness.errors().toStdString();
    EXPECT_EQ(harness.property("probe", "kind").toString(), QStringLiteral("idle"));
    InterfaceEngine::setAppState(nullptr);
}
