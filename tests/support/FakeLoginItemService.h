#pragma once

#include "App/LoginItemService.h"

#include <optional>

// A login item whose status the test sets; counts the registrations and can refuse them.
class FakeLoginItemService final : public LoginItemService
{
public:
    Status currentStatus = Status::notRegistered;
    int registerCount = 0;
    int unregisterCount = 0;
    // Thrown by the next register or unregister.
    std::optional<LoginItemError> failure;

    Status status() const override { return currentStatus; }
    void registerItem() override
    {
        ++registerCount;
        throwFailure();
        currentStatus = Status::enabled;
    }
    void unregisterItem() override
    {
        ++unregisterCount;
        throwFailure();
        currentStatus = Status::notRegistered;
    }

private:
    void throwFailure()
    {
        if (failure) {
            const LoginItemError error = *failure;
            failure.reset();
            throw error;
        }
    }
};
