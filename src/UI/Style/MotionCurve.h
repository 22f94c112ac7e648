#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// What an animation needs: its easing curve and its duration in milliseconds (0 when motion is instant).
struct MotionCurve
{
    Q_GADGET
    QML_VALUE_TYPE(motionCurve)
    Q_PROPERTY(QEasingCurve easing MEMBER easing CONSTANT)
    Q_PROPERTY(int duration MEMBER duration CONSTANT)

public:
    QEasingCurve easing;
    int duration = 0;

    bool operator==(const MotionCurve &) const = default;
};
