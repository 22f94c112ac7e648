/*
 * Implements the attached KeyActivation. It filters its parent's events, and respond sorts each
 * key press into passing on, activating or swallowing.
 */
#include "UI/Components/KeyActivation.h"

#include <QKeyEvent>
#include <QQuickItem>

KeyActivation::Response KeyActivation::respond(const QKeyEvent &event)
{
    const int key = event.key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
        return Response::none;
    }
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return Response::none;
    }
    // Auto-repeats are still taken, so a held key neither fires again nor reaches the item.
    return event.isAutoRepeat() ? Response::swallow : Response::activate;
}

KeyActivation::KeyActivation(QObject *parent) : QObject(parent)
{
    if (parent) {
        parent->installEventFilter(this);
    }
}

bool KeyActivation::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto *item = qobject_cast<QQuickItem *>(watched);
    // A disabled item gets its keys untouched, so activated never fires for it.
    if (item && !item->isEnabled()) {
        return false;
    }
    switch (respond(*static_cast<QKeyEvent *>(event))) {
    case Response::none:
        return false;
    case Response::activate:
        event->accept();
        emit activated();
        return true;
    case Response::swallow:
        event->accept();
        return true;
    }
    return false;
}
