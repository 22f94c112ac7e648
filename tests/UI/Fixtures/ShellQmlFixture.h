#pragma once

#include "App/AppStateHarness.h"
#include "UI/Fixtures/ShellFakes.h"
#include "UI/Shell/InterfaceEngine.h"
#include "support/QmlHarness.h"

#include <QQmlAbstractUrlInterceptor>
#include <QQuickItem>

#include <memory>

// A screen of the window loaded over a real application state built from fakes, with a shell that records.
class ShellQmlFixture : public AppStateFixture
{
protected:
    void TearDown() override
    {
        harness.reset();
        InterfaceEngine::setAppState(nullptr);
        ApplicationShell::setCurrent(nullptr);
        AppStateFixture::TearDown();
    }

    // Loads the screen type of Quorvane.UI over the state made by makeState(), its files seen by the
    // interceptor when one is given.
    void loadScreen(const QByteArray &type, QSize size = QSize(900, 760),
                    QQmlAbstractUrlInterceptor *interceptor = nullptr)
    {
        InterfaceEngine::setAppState(state.get());
        ApplicationShell::setCurrent(&shell);
        harness = std::make_unique<QmlHarness>();
        if (interceptor) {
            harness->engine().addUrlInterceptor(interceptor);
        }
        ASSERT_TRUE(harness->load("import Quorvane.UI\n" + type + " {}\n", size))
            << harness->errors().toStdString();
    }

    bool shows(const QString &objectName) const { return harness->visibleCount(objectName) > 0; }
    QString text(const QString &objectName) const { return harness->property(objectName, "text").toString(); }
    // Clicks and lets what the click started run on the virtual clock.
    void click(const QString &objectName)
    {
        harness->click(objectName);
        settle();
    }

    FakeApplicationShell shell;
    std::unique_ptr<QmlHarness> harness;
};
