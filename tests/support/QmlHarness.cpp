/*
 * Runs QML in a software-rendered window for tests. load() builds a document into an item that
 * fills a shown window, and loadWindow() takes over a Window that a file declares. Every later
 * lookup searches the visual tree from m_root by objectName. Pointer and key input goes through
 * QTest to the window and is followed by one processEvents() pass, and positions first wait for
 * any pending polish.
 */
#include "support/QmlHarness.h"

#include "UI/Shell/InterfaceEngine.h"
#include "UI/Style/Motion.h"

#include <QQmlComponent>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQuickTest/quicktest.h>

QmlHarness::QmlHarness()
{
    // Behaviour, not pixels: the software scene graph needs no GPU driver on any test machine.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The graphics API has to be chosen before the window is made, hence this order.
    m_window = std::make_unique<QQuickWindow>();
    InterfaceEngine::prepare(m_engine);
    Motion::shared()->setInstant(true);
}

QmlHarness::~QmlHarness()
{
    // The root item goes before the window it is drawn in, and both before m_engine, which is
    // declared first and so destroyed last.
    m_rootObject.reset();
    m_window.reset();
}

bool QmlHarness::load(const QByteArray &body, QSize windowSize)
{
    QQmlComponent component(&m_engine);
    // The URL names the document for relative references and error messages; no such file has to
    // exist.
    component.setData(body, QUrl(QStringLiteral("qrc:/harness/Scene.qml")));
    // A second load deletes the previous root here.
    m_rootObject.reset(component.create());
    m_root = qobject_cast<QQuickItem *>(m_rootObject.get());
    if (!m_root) {
        m_errors = component.errorString();
        return false;
    }
    m_window->resize(windowSize);
    // A visual parent only: ownership stays with m_rootObject.
    m_root->setParentItem(m_window->contentItem());
    m_root->setSize(windowSize);
    m_window->show();
    // Returns false if the window is not exposed within QTest's default timeout.
    if (!QTest::qWaitForWindowExposed(m_window.get())) {
        m_errors = QStringLiteral("window never exposed");
        return false;
    }
    return true;
}

bool QmlHarness::loadWindow(const QUrl &url)
{
    QQmlComponent component(&m_engine, url);
    std::unique_ptr<QObject> made(component.create());
    auto *window = qobject_cast<QQuickWindow *>(made.get());
    if (!window) {
        m_errors = component.errorString();
        return false;
    }
    // Ownership moves from made to m_window; reset() deletes the previous window.
    made.release();
    m_window.reset(window);
    m_root = window->contentItem();
    return true;
}

namespace {

// Delegates of repeaters and loaders have no QObject parent, so the search walks the visual tree.
void collect(QQuickItem *item, const QString &objectName, QList<QQuickItem *> &found)
{
    if (item->objectName() == objectName) {
        found.append(item);
    }
    for (QQuickItem *child : item->childItems()) {
        collect(child, objectName, found);
    }
}

} // namespace

QList<QQuickItem *> QmlHarness::items(const QString &objectName) const
{
    QList<QQuickItem *> found;
    if (m_root) {
        collect(m_root, objectName, found);
    }
    return found;
}

// Returns the first match in a depth-first walk that visits a parent before its children; items()
// returns every match in that order.
QQuickItem *QmlHarness::item(const QString &objectName) const
{
    return m_root ? findItem(m_root, objectName) : nullptr;
}

QVariant QmlHarness::property(const QString &objectName, const char *name) const
{
    QQuickItem *found = item(objectName);
    return found ? found->property(name) : QVariant();
}

int QmlHarness::visibleCount(const QString &objectName) const
{
    int count = 0;
    for (QQuickItem *found : items(objectName)) {
        count += found->isVisible() ? 1 : 0;
    }
    return count;
}

void QmlHarness::waitForLayout() const
{
    // Layouts place their children when the window polishes; before that a position can still be the
    // one a just-loaded item started at, and a click would land on its neighbour.
    if (QQuickTest::qIsPolishScheduled(m_window.get())) {
        QQuickTest::qWaitForPolish(m_window.get());
    }
}

QPointF QmlHarness::scenePoint(const QString &objectName, QPointF at) const
{
    waitForLayout();
    QQuickItem *found = item(objectName);
    if (!found) {
        // A point outside the window, where click() and hover() hit no item.
        return {-1, -1};
    }
    // Fractions scale the item's own size: (0.5, 0.5) on a 100 × 40 item whose corner is at scene
    // (10, 20) gives (60, 40).
    return found->mapToScene(QPointF(found->width() * at.x(), found->height() * at.y()));
}

void QmlHarness::click(const QString &objectName, QPointF at)
{
    clickAt(scenePoint(objectName, at));
}

void QmlHarness::clickAt(QPointF point)
{
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, point.toPoint());
    // Lets handlers triggered by the click run before the test checks their effects.
    QCoreApplication::processEvents();
}

void QmlHarness::hover(const QString &objectName, QPointF at)
{
    hoverAt(scenePoint(objectName, at));
}

void QmlHarness::hoverAt(QPointF point)
{
    QTest::mouseMove(m_window.get(), point.toPoint());
    QCoreApplication::processEvents();
}

void QmlHarness::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_window.get(), key, modifiers);
    QCoreApplication::processEvents();
}

void QmlHarness::type(const QString &text)
{
    for (const QChar character : text) {
        // Each character is sent as its Latin-1 code; events are processed once after the whole
        // text.
        QTest::keyClick(m_window.get(), character.toLatin1());
    }
    QCoreApplication::processEvents();
}

// Through the visual tree, like collect(): delegates have no QObject parent.
QQuickItem *findItem(QQuickItem *item, const QString &objectName)
{
    if (item->objectName() == objectName) {
        return item;
    }
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

QStringList shownTexts(QQuickItem *item)
{
    QStringList texts;
    // A hidden item hides its whole subtree, so nothing under it is collected.
    if (!item->isVisible()) {
        return texts;
    }
    // Only Text items count, not TextInput or TextEdit; an empty text is still appended.
    if (item->inherits("QQuickText")) {
        texts.append(item->property("text").toString());
    }
    for (QQuickItem *child : item->childItems()) {
        texts.append(shownTexts(child));
    }
    return texts;
}
