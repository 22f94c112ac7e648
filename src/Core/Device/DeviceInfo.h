#pragma once

#include <QString>

// The description of this device sent with sign-in and device registration.
struct DeviceInfo
{
    QString id;
    QString name;
    QString platform;
    QString osVersion;
    QString arch;
    QString appVersion;

    bool operator==(const DeviceInfo &) const = default;

    // This device with the given identifier; reads the system afresh on every call.
    static DeviceInfo current(const QString &id);
};
