#pragma once

#include "UI/Desktop/TrayHost.h"
#include "UI/Shell/ApplicationShell.h"

#include <QList>

// Records what the cards asked of the application.
class FakeApplicationShell final : public ApplicationShell
{
public:
    void requestQuit() override { ++quitRequests; }
    void replyToTermination(bool shouldTerminate) override { replies.append(shouldTerminate); }
    void keepRunningInBackground() override { ++backgroundRequests; }

    int quitRequests = 0;
    QList<bool> replies;
    int backgroundRequests = 0;
};

// A tray host that comes and goes when the test says.
class FakeTrayHost final : public TrayHost
{
public:
    explicit FakeTrayHost(bool available) : m_available(available) {}
    bool isAvailable() const override { return m_available; }
    void setAvailable(bool available)
    {
        if (available != m_available) {
            m_available = available;
            emit availabilityChanged();
        }
    }

private:
    bool m_available;
};
