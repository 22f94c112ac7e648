/*
 * Supplies the animation curves and durations the views use, from one shared object that QML
 * receives as a singleton. Cubic-bezier curves and damped springs become QEasingCurve values. A
 * spring maps to a custom easing function that samples the spring over its settling time. Every
 * curve is paired with its duration in over, which turns the duration to zero while instant is
 * set.
 */
#include "UI/Motion.h"

#include <QJSEngine>
#include <QPointF>

#include <array>

namespace {

// QEasingCurve takes a plain function pointer, so each spring gets its own instantiation.
template <const DampedSpring &Spring>
qreal springProgress(qreal progress)
{
    // Computed once per instantiation. Progress from 0 to 1 is scaled to seconds of settling, so
    // progress 0.5 with a 0.4 s settling time samples the spring at 0.2 s. Progress at or past 1
    // gives exactly 1, so the animation ends on its target.
    static const double settling = std::chrono::duration<double>(Spring.settlingTime()).count();
    return progress >= 1 ? 1.0 : Spring.position(progress * settling);
}

struct SpringFunction
{
    const DampedSpring *spring;
    QEasingCurve::EasingFunction function;
};

// Only springs listed here get a custom curve. springCurve matches a spring against them by value.
const std::array springFunctions{
    SpringFunction{&Motion::modal, springProgress<Motion::modal>},
    SpringFunction{&Motion::radio, springProgress<Motion::radio>},
    SpringFunction{&Motion::sidebar, springProgress<Motion::sidebar>},
    SpringFunction{&Motion::switchToggle, springProgress<Motion::switchToggle>},
    SpringFunction{&Motion::tab, springProgress<Motion::tab>},
};

QEasingCurve cubicBezier(QPointF first, QPointF second)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve runs from (0,0) to the end point (1,1), and the two given points are its control
    // points.
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

} // namespace

Motion *Motion::shared()
{
    static Motion *const motion = new Motion;
    return motion;
}

Motion *Motion::create(QQmlEngine *, QJSEngine *)
{
    Motion *motion = shared();
    // The one instance lives for the process, and C++ ownership keeps the QML engine from deleting
    // it.
    QJSEngine::setObjectOwnership(motion, QJSEngine::CppOwnership);
    return motion;
}

QEasingCurve Motion::easeOutCurve()
{
    return cubicBezier(QPointF(0, 0), QPointF(0.58, 1));
}

QEasingCurve Motion::easeInOutCurve()
{
    return cubicBezier(QPointF(0.42, 0), QPointF(0.58, 1));
}

QEasingCurve Motion::springCurve(const DampedSpring &spring)
{
    QEasingCurve curve;
    // A spring missing from the table leaves the default QEasingCurve, which is linear.
    for (const SpringFunction &entry : springFunctions) {
        if (*entry.spring == spring) {
            curve.setCustomType(entry.function);
        }
    }
    return curve;
}

void Motion::setInstant(bool instant)
{
    if (m_instant == instant) {
        return;
    }
    m_instant = instant;
    emit instantChanged();
}

MotionCurve Motion::easeOut(int milliseconds) const
{
    return over(easeOutCurve(), milliseconds);
}

MotionCurve Motion::easeInOut(int milliseconds) const
{
    return over(easeInOutCurve(), milliseconds);
}

MotionCurve Motion::linear(int milliseconds) const
{
    return over(QEasingCurve(QEasingCurve::Linear), milliseconds);
}

MotionCurve Motion::spring(const DampedSpring &spring) const
{
    // The settling time's tick count is taken as the animation's milliseconds.
    return over(springCurve(spring), int(spring.settlingTime().count()));
}

MotionCurve Motion::over(const QEasingCurve &easing, int milliseconds) const
{
    return {easing, m_instant ? 0 : milliseconds};
}
