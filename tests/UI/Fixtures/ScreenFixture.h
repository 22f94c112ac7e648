#pragma once

#include "UI/Shell/InterfaceEngine.h"

#include "App/AppStateHarness.h"
#include "UI/Fixtures/ViewFakes.h"
#include "support/QmlHarness.h"

#include <memory>

// A screen of Quorvane.UI loaded over an application state built from the fakes, with the views'
// clipboard, save dialog and browser replaced by fakes that record.
class ScreenFixture : public AppStateFixture
{
protected:
    void SetUp() override
    {
        AppStateFixture::SetUp();
        Clipboard::setCurrent(&clipboard);
        SaveDialog::setCurrent(&saveDialog);
        UrlOpener::setCurrent(&urlOpener);
    }

    void TearDown() override
    {
        harness.reset();
        InterfaceEngine::setAppState(nullptr);
        Clipboard::setCurrent(nullptr);
        SaveDialog::setCurrent(nullptr);
        UrlOpener::setCurrent(nullptr);
        AppStateFixture::TearDown();
    }

    // Loads the screen type (its root gets objectName "screen") over the state made before.
    void loadScreen(const QByteArray &type, QSize size)
    {
        InterfaceEngine::setAppState(state.get());
        harness = std::make_unique<QmlHarness>();
        ASSERT_TRUE(harness->load(
            "import QtQuick\nimport Quorvane.UI\n" + type + " { objectName: \"screen\" }\n", size))
            << harness->errors().toStdString();
    }

    FakeClipboard clipboard;
    FakeSaveDialog saveDialog;
    FakeUrlOpener urlOpener;
    std::unique_ptr<QmlHarness> harness;
};
