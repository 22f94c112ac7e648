/*
 * Builds the animation curves and durations that QML reads from the one shared Motion object. Each
 * design spring is bound at compile time to its own easing function and cached settling time, and
 * it is found by matching the spring's value in springFunctions. That settling time is both the
 * animation's duration and the span over which the easing reads the spring. Setting instant zeroes
 * every duration and signals every curve property to be read again.
 */
#include "UI/Style/Motion.h"

#include <QJSEngine>
#include <QPointF>

#include <array>

namespace {

// Found by stepping the spring until it settles, which is costly: once per spring, however often an
// animation reads its duration.
template <const DampedSpring &Spring>
std::chrono::milliseconds springSettling()
{
    static const std::chrono::milliseconds settling = Spring.settlingTime();
    return settling;
}

// QEasingCurve takes a plain function pointer, so each spring gets its own instantiation.
template <const DampedSpring &Spring>
qreal springProgress(qreal progress)
{
    static const double settling = std::chrono::duration<double>(springSettling<Spring>()).count();
    // Progress 0 to 1 is stretched over the settling time, so 0.5 reads the spring at half of it;
    // at 1 the result is exactly 1, so the animation ends on its target rather than within 0.1 %
    // of it.
    return progress >= 1 ? 1.0 : Spring.position(progress * settling);
}

// One design spring, paired with the easing function and settling lookup instantiated for it.
struct SpringFunction
{
    const DampedSpring *spring;
    QEasingCurve::EasingFunction function;
    std::chrono::milliseconds (*settling)();
};

template <const DampedSpring &Spring>
constexpr SpringFunction springFunction()
{
    return {&Spring, springProgress<Spring>, springSettling<Spring>};
}

// Only these five springs have easing functions; any other spring gets a default, linear
// QEasingCurve from springCurve().
const std::array springFunctions{
    springFunction<Motion::modal>(),   springFunction<Motion::radio>(),
    springFunction<Motion::sidebar>(), springFunction<Motion::switchToggle>(),
    springFunction<Motion::tab>(),
};

const SpringFunction *springFunctionOf(const DampedSpring &spring)
{
    for (const SpringFunction &entry : springFunctions) {
        // Matched by value, on response and damping fraction, so an equal spring built elsewhere
        // finds the same entry.
        if (*entry.spring == spring) {
            return &entry;
        }
    }
    return nullptr;
}

QEasingCurve cubicBezier(QPointF first, QPointF second)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

} // namespace

Motion *Motion::shared()
{
    // Created on the first call and never deleted, so it outlives every QML engine.
    static Motion *const motion = new Motion;
    return motion;
}

Motion *Motion::create(QQmlEngine *, QJSEngine *)
{
    Motion *motion = shared();
    // C++ ownership keeps an engine from deleting the shared instance when that engine is
    // destroyed; otherwise the next engine would get a dangling pointer.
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
    if (const SpringFunction *entry = springFunctionOf(spring)) {
        curve.setCustomType(entry->function);
    }
    return curve;
}

void Motion::setInstant(bool instant)
{
    // An unchanged value emits nothing, so bindings to the curves are not re-evaluated.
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
    const SpringFunction *entry = springFunctionOf(spring);
    // A spring outside the table has its settling time sampled again on every read, without the
    // cache.
    return over(springCurve(spring), int((entry ? entry->settling() : spring.settlingTime()).count()));
}

MotionCurve Motion::over(const QEasingCurve &easing, int milliseconds) const
{
    // Instant keeps the curve but zeroes the duration, so easeOut(150) then lasts 0 ms.
    return {easing, m_instant ? 0 : milliseconds};
}
