#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

// Space, Return and Enter press a focused button or row alike: `KeyActivation.onActivated: ...` on the
// item. The keys act on press, once however long they are held, and never reach the item itself, so a
// QtQuick.Controls button (which would take Space on its own, on release) answers to all three the same.
// With Ctrl, Alt or Meta held they are left to shortcuts.
class KeyActivation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("KeyActivation is an attached property")
    QML_ATTACHED(KeyActivation)

public:
    enum class Response {
        // Not one of the keys: it goes on to the item.
        none,
        activate,
        // A repeat of a held key: taken, so the item does not press itself either.
        swallow,
    };
    static Response respond(const QKeyEvent &event);

    explicit KeyActivation(QObject *parent);
    static KeyActivation *qmlAttachedProperties(QObject *object) { return new KeyActivation(object); }

signals:
    void activated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
