/*
 * Checks on a virtual clock that a copy confirmation goes off 1.5 s after the first confirm even
 * when confirmed again meanwhile, emitting changed just twice.
 */
#include "UI/Shared/CopyConfirmation.h"

#include "support/VirtualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(CopyConfirmationTest, TheFirstResetDueEndsTheConfirmationEvenAfterARenewal)
{
    VirtualClock clock;
    CopyConfirmation copied(clock);
    QSignalSpy changes(&copied, &CopyConfirmation::changed);
    copied.confirm();
    EXPECT_TRUE(copied.isOn());
    clock.advance(1s);
    // A renewal while on emits nothing and keeps the first due time.
    copied.confirm();
    clock.advance(499ms);
    EXPECT_TRUE(copied.isOn());
    clock.advance(1ms);
    EXPECT_FALSE(copied.isOn()) << "1.5 s after the first copy";
    clock.advance(2s);
    EXPECT_FALSE(copied.isOn());
    EXPECT_EQ(changes.size(), 2);
}

} // namespace
