/*
 * Tests PowerObserver against a fake power source and a virtual clock. Events posted by the source
 * must reach willSleep and didWake only after VirtualClock::drain runs pending main-thread work. A
 * second start must not add registrations. Destroying the observer must unregister it and drop
 * events that are still queued. The last test builds the logind source on a bus name that does not
 * exist, and checks that it reports not listening while still accepting an observer's add and
 * remove.
 */
#include "Core/Power/PowerObserver.h"
#include "support/FakePowerSource.h"
#include "support/VirtualClock.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace {

struct PowerFixture : ::testing::Test
{
    PowerFixture()
        : source(std::make_shared<FakePowerSource>()), observer(std::make_unique<PowerObserver>(source))
    {
        QObject::connect(observer.get(), &PowerObserver::willSleep, [this] {
            events.push_back("sleep");
            // The sleep handler also checks that delivery happens on the application's main
            // thread, not on whatever thread the source posted from.
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        });
        QObject::connect(observer.get(), &PowerObserver::didWake, [this] { events.push_back("wake"); });
    }

    std::shared_ptr<FakePowerSource> source;
    std::unique_ptr<PowerObserver> observer;
    std::vector<std::string> events;
};

} // namespace

TEST_F(PowerFixture, SleepAndWakeArriveOnALaterMainThreadTurn)
{
    observer->start();
    source->post(PowerSource::Event::willSleep);
    source->post(PowerSource::Event::didWake);
    // Posting delivers nothing synchronously; both signals appear only after the drain, in the
    // order they were posted.
    EXPECT_TRUE(events.empty());
    VirtualClock::drain();
    EXPECT_EQ(events, (std::vector<std::string>{"sleep", "wake"}));
}

TEST_F(PowerFixture, StartingTwiceRegistersOnePair)
{
    observer->start();
    observer->start();
    // An addCount of 2 is one sleep and one wake registration, so the second start added none; a
    // single wake event then gives a single signal.
    EXPECT_EQ(source->addCount(), 2);
    source->post(PowerSource::Event::didWake);
    VirtualClock::drain();
    EXPECT_EQ(events, std::vector<std::string>{"wake"});
}

TEST_F(PowerFixture, ReleasingTheObserverRemovesItsRegistrationsAndDropsPendingEvents)
{
    observer->start();
    source->post(PowerSource::Event::didWake);
    // The first wake is still pending when the observer is destroyed, so this also checks that
    // queued work is dropped, not just that later posts are ignored.
    observer.reset();
    EXPECT_EQ(source->observerCount(), 0u);
    source->post(PowerSource::Event::didWake);
    VirtualClock::drain();
    EXPECT_TRUE(events.empty());
}

TEST(LogindPowerSource, WithoutABusThereAreNoEvents)
{
    LogindPowerSource source(QDBusConnection(QStringLiteral("qv-no-such-bus")));
    EXPECT_FALSE(source.isListening());
    const auto token = source.addObserver(PowerSource::Event::didWake, [] {});
    source.removeObserver(token);
}
