#pragma once

#include <QByteArray>
#include <QPointF>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

// Loads one piece of QML into a window with motion made instant and drives it as a person would:
// clicks, hover and keys go through the window, and objects are found by objectName.
class QmlHarness
{
public:
    QmlHarness();
    ~QmlHarness();

    // `body` is a QML document (imports included); its root item fills the window. False on errors,
    // which errors() then describes.
    bool load(const QByteArray &body, QSize windowSize = QSize(640, 480));
    // Makes the Window a QML file declares the harness's window instead, unshown, so that its owner
    // shows it. False on errors, which errors() then describes.
    bool loadWindow(const QUrl &url);
    QString errors() const { return m_errors; }

    QQmlEngine &engine() { return m_engine; }
    QQuickWindow *window() { return m_window.get(); }
    QQuickItem *root() { return m_root; }
    // The item with that objectName (the root's too); nullptr when there is none.
    QQuickItem *item(const QString &objectName) const;
    QList<QQuickItem *> items(const QString &objectName) const;
    QVariant property(const QString &objectName, const char *name) const;
    // The number of visible items with that objectName.
    int visibleCount(const QString &objectName) const;

    // Clicks at a point of the item given as fractions of its size (the centre by default).
    void click(const QString &objectName, QPointF at = QPointF(0.5, 0.5));
    void clickAt(QPointF scenePoint);
    void hover(const QString &objectName, QPointF at = QPointF(0.5, 0.5));
    void hoverAt(QPointF scenePoint);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Types each character of text (Latin-1) as a key click to the focused item.
    void type(const QString &text);
    QPointF scenePoint(const QString &objectName, QPointF at) const;
    // Waits until the window has laid out what changed, so that positions read afterwards are final.
    void waitForLayout() const;

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_root = nullptr;
    std::unique_ptr<QObject> m_rootObject;
    QString m_errors;
};

// The first item with that objectName in the visual tree under item (item included); nullptr when there
// is none.
QQuickItem *findItem(QQuickItem *item, const QString &objectName);
// The texts of every visible text item under item, in the order of the visual tree.
QStringList shownTexts(QQuickItem *item);
