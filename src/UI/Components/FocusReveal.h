#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Keeps the keyboard focus in sight in a scroll area: with `FocusReveal.enabled: true` on a Flickable (a
// ListView too), a control that takes the focus inside its content is scrolled into view, with room
// for its focus ring. Scroll areas inside each other are scrolled innermost first, so the outer one
// shows where the inner one has put the control. Vertical only, as every scroll area here is.
class FocusReveal : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("FocusReveal is an attached property")
    QML_ATTACHED(FocusReveal)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

public:
    // Space kept above and below a revealed item: its focus ring and a little air.
    static constexpr double margin = 8;

    // Where a view of viewHeight, now at contentY within [minimumY, maximumY], scrolls to show the span
    // [top, bottom] of its content: nowhere when it shows already, else the least way; a span taller
    // than the view shows its top.
    static double contentYShowing(double top, double bottom, double contentY, double viewHeight,
                                  double minimumY, double maximumY);

    explicit FocusReveal(QObject *parent);
    static FocusReveal *qmlAttachedProperties(QObject *object) { return new FocusReveal(object); }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Scrolls so that item, somewhere in the content, shows.
    Q_INVOKABLE void reveal(QQuickItem *item);

signals:
    void enabledChanged();

private:
    void watch(QQuickWindow *window);
    void followFocus();

    QQuickItem *m_flickable = nullptr;
    bool m_enabled = false;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_focusChanges;
};
