#pragma once

#include "Platform/PathSource.h"

#include <memory>
#include <mutex>

// A path monitor the test drives. deliver() calls the handler at once on the calling thread, as the
// system calls from its own queue. The state is shared, so the test keeps a handle after handing the
// source to its owner.
class FakePathSource final : public PathSource
{
public:
    struct State
    {
        std::mutex mutex;
        int startCount = 0;
        Handler handler;
        bool destroyed = false;
    };

    FakePathSource() : m_state(std::make_shared<State>()) {}
    ~FakePathSource() override;

    void start(Handler handler) override;

    std::shared_ptr<State> state() const { return m_state; }

    // Sends path to the installed handler; false when none is installed or the source is gone.
    static bool deliver(const std::shared_ptr<State> &state, const NetworkPath &path);

    static NetworkPath path(NetworkPath::Status status, QList<NetworkPath::InterfaceType> types);

private:
    std::shared_ptr<State> m_state;
};
