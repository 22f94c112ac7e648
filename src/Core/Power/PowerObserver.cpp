/*
 * Registers sleep and wake callbacks with a PowerSource and re-emits them as signals posted to the
 * main thread. The destructor removes the tokens that start stored.
 */
#include "Core/Power/PowerObserver.h"

#include "Core/Concurrency/PostToMain.h"

#include <QPointer>

PowerObserver::PowerObserver(std::shared_ptr<PowerSource> source, QObject *parent)
    : QObject(parent), m_source(std::move(source))
{}

PowerObserver::~PowerObserver()
{
    for (const auto token : m_observers) {
        m_source->removeObserver(token);
    }
}

void PowerObserver::start()
{
    if (!m_observers.empty()) {
        return;
    }
    // The callbacks may run after this object is gone, so they hold a QPointer and emit only while
    // it still points at a live object.
    const QPointer<PowerObserver> weak(this);
    m_observers.push_back(m_source->addObserver(PowerSource::Event::willSleep, [weak] {
        postToMain([weak] {
            if (weak) {
                emit weak->willSleep();
            }
        });
    }));
    m_observers.push_back(m_source->addObserver(PowerSource::Event::didWake, [weak] {
        postToMain([weak] {
            if (weak) {
                emit weak->didWake();
            }
        });
    }));
}
