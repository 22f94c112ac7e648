#pragma once

#include "UI/Style/DampedSpring.h"
#include "UI/Style/MotionCurve.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Every curve and duration of the interface. One instance serves every engine, so a test or the
// screenshot tool can make all motion instant before it loads anything.
class Motion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool instant READ instant WRITE setInstant NOTIFY instantChanged)
    Q_PROPERTY(MotionCurve modalSpring READ modalSpring NOTIFY instantChanged)
    Q_PROPERTY(MotionCurve radioSpring READ radioSpring NOTIFY instantChanged)
    Q_PROPERTY(MotionCurve sidebarSpring READ sidebarSpring NOTIFY instantChanged)
    Q_PROPERTY(MotionCurve switchSpring READ switchSpring NOTIFY instantChanged)
    Q_PROPERTY(MotionCurve tabSpring READ tabSpring NOTIFY instantChanged)
    Q_PROPERTY(MotionCurve scrimDismiss READ scrimDismiss NOTIFY instantChanged)
    Q_PROPERTY(MotionCurve pillPress READ pillPress NOTIFY instantChanged)
    Q_PROPERTY(MotionCurve pulse READ pulse NOTIFY instantChanged)
    Q_PROPERTY(MotionCurve spinnerTurn READ spinnerTurn NOTIFY instantChanged)

public:
    // The design's springs: response (seconds) and damping fraction.
    static constexpr DampedSpring modal{0.3, 0.86};
    static constexpr DampedSpring radio{0.25, 0.85};
    static constexpr DampedSpring sidebar{0.32, 0.86};
    static constexpr DampedSpring switchToggle{0.28, 0.85};
    static constexpr DampedSpring tab{0.32, 0.85};

    static Motion *shared();
    static Motion *create(QQmlEngine *, QJSEngine *);

    // Cubic Béziers (0, 0, 0.58, 1) and (0.42, 0, 0.58, 1), not Qt's quadratic presets.
    static QEasingCurve easeOutCurve();
    static QEasingCurve easeInOutCurve();
    static QEasingCurve springCurve(const DampedSpring &spring);

    bool instant() const { return m_instant; }
    void setInstant(bool instant);

    MotionCurve modalSpring() const { return spring(modal); }
    MotionCurve radioSpring() const { return spring(radio); }
    MotionCurve sidebarSpring() const { return spring(sidebar); }
    MotionCurve switchSpring() const { return spring(switchToggle); }
    MotionCurve tabSpring() const { return spring(tab); }
    MotionCurve scrimDismiss() const { return easeOut(150); }
    MotionCurve pillPress() const { return easeOut(120); }
    MotionCurve pulse() const { return easeOut(1400); }
    MotionCurve spinnerTurn() const { return linear(900); }

    // For durations of later screens: the curve over the given milliseconds, or 0 when instant.
    Q_INVOKABLE MotionCurve easeOut(int milliseconds) const;
    Q_INVOKABLE MotionCurve easeInOut(int milliseconds) const;
    Q_INVOKABLE MotionCurve linear(int milliseconds) const;

signals:
    void instantChanged();

private:
    // Private, so QML builds it through create() and every engine shares the one instance.
    Motion() = default;
    MotionCurve spring(const DampedSpring &spring) const;
    MotionCurve over(const QEasingCurve &easing, int milliseconds) const;

    bool m_instant = false;
};
