#include "ScenePointer.h"

#include "SceneRegistry.h"
#include "support/QmlHarness.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

bool hoverOver(const SceneContext &context, const QString &objectName)
{
    QQuickItem *item = findItem(context.window->contentItem(), objectName);
    if (!item) {
        return false;
    }
    const QPointF point = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // Two moves, a moment apart: the first only tells the window where the pointer came from.
    QTest::mouseMove(context.window, QPoint(1, 1), 10);
    QTest::mouseMove(context.window, point.toPoint(), 10);
    return true;
}
