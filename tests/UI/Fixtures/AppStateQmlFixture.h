#pragma once

#include "App/AppStateHarness.h"
#include "Core/API/APIError.h"
#include "UI/Fixtures/ViewFakes.h"
#include "UI/Shell/InterfaceEngine.h"
#include "support/QmlHarness.h"

#include <QTest>

#include <memory>

// A signed-in application state over the controlled service, handed to the interface engine, with a
// recording clipboard, and a harness that loads screens over it.
class AppStateQmlFixture : public AppStateFixture
{
protected:
    void SetUp() override
    {
        AppStateFixture::SetUp();
        storeSession();
        makeState();
        InterfaceEngine::setAppState(state.get());
        Clipboard::setCurrent(&clipboard);
        harness = std::make_unique<QmlHarness>();
    }

    void TearDown() override
    {
        harness.reset();
        // Requests the views left unanswered end here, so no coroutine outlives the test.
        const APIError gone = APIError::offline();
        api->referrals.failAll(gone);
        api->redemptions.failAll(gone);
        api->bugReports.failAll(gone);
        settle();
        Clipboard::setCurrent(nullptr);
        InterfaceEngine::setAppState(nullptr);
        AppStateFixture::TearDown();
    }

    // Loads body into a window of the given size; the test stops when it does not load.
    void load(const QByteArray &body, QSize size = QSize(640, 720))
    {
        ASSERT_TRUE(harness->load(body, size)) << harness->errors().toStdString();
        // Window shortcuts answer only in the window that has the keyboard.
        harness->window()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(harness->window()));
        settle();
    }

    QString text(const QString &objectName) const { return harness->property(objectName, "text").toString(); }
    bool shows(const QString &objectName) const { return harness->visibleCount(objectName) > 0; }
    bool isEnabled(const QString &objectName) const
    {
        return harness->property(objectName, "enabled").toBool();
    }

    FakeClipboard clipboard;
    std::unique_ptr<QmlHarness> harness;
};
