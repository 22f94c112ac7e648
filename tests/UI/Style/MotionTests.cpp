/*
 * Checks the animation timings. The two easing curves must follow fixed cubic Bézier points, not
 * Qt presets. Each damped spring must settle within 0.1% of its end at its own settlingTime() and
 * turn into a custom curve that overshoots slightly. The shared Motion instance must report zero
 * durations while instant is set, and that test restores the flag it changed.
 */
#include "UI/Style/Motion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Motion, BezierCurvesAreTheCubicOnesNotQtPresets)
{
    const QEasingCurve easeOut = Motion::easeOutCurve();
    const QEasingCurve easeInOut = Motion::easeInOutCurve();
    // Known points of cubic-bezier(0, 0, 0.58, 1) and (0.42, 0, 0.58, 1).
    EXPECT_NEAR(easeOut.valueForProgress(0.5), 0.6865, 0.002);
    EXPECT_NEAR(easeInOut.valueForProgress(0.25), 0.1291, 0.002);
    EXPECT_NEAR(easeInOut.valueForProgress(0.5), 0.5, 0.001);
    // OutQuad gives 1 − 0.5² = 0.75 at the midpoint, 0.0635 away from the Bézier's 0.6865, so
    // swapping in the preset fails here.
    EXPECT_GT(
        std::abs(easeOut.valueForProgress(0.5) - QEasingCurve(QEasingCurve::OutQuad).valueForProgress(0.5)),
        0.05);
    for (const QEasingCurve &curve : {easeOut, easeInOut}) {
        EXPECT_DOUBLE_EQ(curve.valueForProgress(0), 0);
        EXPECT_DOUBLE_EQ(curve.valueForProgress(1), 1);
    }
}

TEST(Motion, SpringsSettleWithinATenthOfAPercentAtTheirDuration)
{
    for (const DampedSpring &spring :
         {Motion::modal, Motion::radio, Motion::sidebar, Motion::switchToggle, Motion::tab}) {
        // settlingTime() is a chrono duration; converting it to double seconds lets it be compared
        // with response and passed to position().
        const double settling = std::chrono::duration<double>(spring.settlingTime()).count();
        // A stiff, nearly critical spring settles in about one and a half periods.
        EXPECT_GT(settling, spring.response) << spring.response;
        EXPECT_LT(settling, 2 * spring.response) << spring.response;
        // Sampled every millisecond for a full second after settling, the position must stay
        // within 0.001 of its end.
        for (double t = settling; t < settling + 1; t += 0.001) {
            ASSERT_LE(std::abs(1 - spring.position(t)), 0.001) << t;
        }
        // Ten milliseconds earlier it must still be more than half the tolerance away, so
        // settlingTime() does not sit far past the true settling point.
        EXPECT_GT(std::abs(1 - spring.position(settling - 0.01)), 0.001 * 0.5);

        const QEasingCurve curve = Motion::springCurve(spring);
        EXPECT_EQ(curve.type(), QEasingCurve::Custom);
        EXPECT_DOUBLE_EQ(curve.valueForProgress(0), 0);
        EXPECT_DOUBLE_EQ(curve.valueForProgress(1), 1);
        // Under-damped: it passes its end once before settling.
        double highest = 0;
        // The curve is sampled in steps of 0.01; its peak must pass 1, but by less than 1%.
        for (double p = 0; p < 1; p += 0.01) {
            highest = std::max(highest, curve.valueForProgress(p));
        }
        EXPECT_GT(highest, 1.0);
        EXPECT_LT(highest, 1.01);
    }
    // Each spring has its own curve.
    EXPECT_NE(Motion::springCurve(Motion::radio).valueForProgress(0.2),
              Motion::springCurve(Motion::modal).valueForProgress(0.2));
}

TEST(Motion, InstantMakesEveryDurationZero)
{
    Motion *motion = Motion::shared();
    const bool before = motion->instant();
    motion->setInstant(false);
    EXPECT_EQ(motion->pillPress().duration, 120);
    EXPECT_EQ(motion->spinnerTurn().duration, 900);
    EXPECT_EQ(motion->modalSpring().duration, int(Motion::modal.settlingTime().count()));
    motion->setInstant(true);
    for (const MotionCurve &curve :
         {motion->modalSpring(), motion->radioSpring(), motion->sidebarSpring(), motion->switchSpring(),
          motion->tabSpring(), motion->scrimDismiss(), motion->pillPress(), motion->pulse(),
          motion->spinnerTurn(), motion->easeInOut(300)}) {
        EXPECT_EQ(curve.duration, 0);
    }
    // Motion is shared across tests, so the earlier instant setting is put back for whatever runs
    // next.
    motion->setInstant(before);
}

} // namespace
