/*
 * A test double for ApplicationShell that counts quit and background requests and keeps each
 * termination reply in the order it arrived.
 */
#pragma once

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
