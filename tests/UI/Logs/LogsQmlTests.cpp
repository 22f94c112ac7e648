/*
 * Checks through a real QML engine that LogsController can be made from QML and handed a store.
 * Its model must then drive a ListView with a working count and role names.
 */
#include "UI/Logs/LogsController.h"

#include "support/VirtualClock.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The controller as a view binds it: made in QML, handed the store, its model under a list's delegates.
TEST(LogsQmlTest, AViewMakesTheControllerAndReadsTheRowsRoles)
{
    // Registers the controller under a test-only module so the inline QML can create it.
    qmlRegisterType<LogsController>("Quorvane.Tests", 1, 0, "LogsController");
    VirtualClock clock;
    LogStore store(LogStore::defaultCapacity, clock);
    QQmlEngine engine;
    // Exposes the store as a context property, which the QML binds to the controller's store.
    engine.rootContext()->setContextProperty(QStringLiteral("testStore"), &store);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Quorvane.Tests
        ListView {
            width: 400; height: 400
            LogsController { id: logs; store: testStore }
            property bool empty: logs.model.count === 0
            model: logs.model
            delegate: Text { objectName: "row"; text: time + " " + level.toUpperCase() + " " + source + " " + message }
        }
    )",
                      QUrl());
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    // Before any flush the model's count is 0, so the bound property reads true.
    EXPECT_TRUE(view->property("empty").toBool());

    store.append(LogLine::make(LogLine::Source::helper, LogLine::Level::error, "route failed", clock));
    clock.advance(LogStore::flushDelay);
    // After the flush, the binding on the model's count updates without any further call.
    EXPECT_FALSE(view->property("empty").toBool());
    EXPECT_EQ(view->property("count").toInt(), 1);
    auto *list = qobject_cast<QQuickItem *>(view.get());
    // Setting the current index makes the list create the first delegate and expose it as
    // currentItem.
    list->setProperty("currentIndex", 0);
    const QObject *row = list->property("currentItem").value<QObject *>();
    ASSERT_NE(row, nullptr);
    // The delegate reads the roles by name: the time, the upper-cased level, the source and the
    // message.
    EXPECT_TRUE(row->property("text").toString().endsWith(" ERROR helper route failed"));
}

} // namespace
