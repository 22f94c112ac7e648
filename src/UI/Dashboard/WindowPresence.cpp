/*
 * Tracks whether a QWindow is on screen, recomputing on visibility changes, expose events and the
 * window's destruction. It signals onScreenChanged only when the answer flips.
 */
#include "UI/Dashboard/WindowPresence.h"

#include <QEvent>

WindowPresence::WindowPresence(QObject *parent) : QObject(parent) {}

void WindowPresence::setWindow(QWindow *window)
{
    if (window == m_window) {
        return;
    }
    // The old window's filter and connections are dropped first, so its events no longer move the
    // state.
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (m_window) {
        // Exposure has no signal of its own; its event is watched.
        m_window->installEventFilter(this);
        connect(m_window, &QWindow::visibilityChanged, this, &WindowPresence::update);
        connect(m_window, &QObject::destroyed, this, &WindowPresence::update);
    }
    emit windowChanged();
    update();
}

bool WindowPresence::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Expose) {
        // Qt updates isExposed() before it delivers the event.
        update();
    }
    return QObject::eventFilter(watched, event);
}

void WindowPresence::update()
{
    // With no window, including after destruction clears the QPointer, this reads as on screen.
    const bool onScreen = !m_window || (m_window->isVisible() && m_window->isExposed());
    if (onScreen != m_onScreen) {
        m_onScreen = onScreen;
        emit onScreenChanged();
    }
}
