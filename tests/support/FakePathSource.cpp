/*
 * Keeps the handler in a shared State, so the test can still deliver paths through its handle
 * after the source has been handed to its owner. Destruction marks that state, and later
 * deliveries then report false.
 */
#include "support/FakePathSource.h"

FakePathSource::~FakePathSource()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->destroyed = true;
    m_state->handler = nullptr;
}

void FakePathSource::start(Handler handler)
{
    const std::lock_guard lock(m_state->mutex);
    ++m_state->startCount;
    m_state->handler = std::move(handler);
}

// Copies the handler under the lock and calls it after unlocking, so a handler that calls start()
// on the same source does not block on the non-recursive mutex.
bool FakePathSource::deliver(const std::shared_ptr<State> &state, const NetworkPath &path)
{
    Handler handler;
    {
        const std::lock_guard lock(state->mutex);
        if (state->destroyed || !state->handler) {
            return false;
        }
        handler = state->handler;
    }
    handler(path);
    return true;
}

NetworkPath FakePathSource::path(NetworkPath::Status status, QList<NetworkPath::InterfaceType> types)
{
    NetworkPath result;
    result.status = status;
    result.interfaceTypes = std::move(types);
    return result;
}
