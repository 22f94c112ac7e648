#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

// Whether a window is on screen: shown, and exposed (not minimised, not unmapped). What ticks for the
// eye alone stops while it is not. Without a window there is nothing to judge by, so that counts as on
// screen.
class WindowPresence : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool onScreen READ isOnScreen NOTIFY onScreenChanged)

public:
    explicit WindowPresence(QObject *parent = nullptr);

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    bool isOnScreen() const { return m_onScreen; }

signals:
    void windowChanged();
    void onScreenChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QPointer<QWindow> m_window;
    bool m_onScreen = true;
};
