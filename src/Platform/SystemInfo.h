#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the client reads about the machine it runs on. One process-wide instance, replaceable in tests.
class SystemInfo
{
public:
    struct OSVersion
    {
        int major = 0;
        int minor = 0;
        int patch = 0;
    };

    virtual ~SystemInfo() = default;

    // The user's preferred interface languages, most preferred first (BCP 47 identifiers).
    virtual QStringList preferredLanguages() const;
    // The identifier of the current locale, used when the preferred list is empty.
    virtual QString currentLocaleIdentifier() const;
    virtual OSVersion osVersion() const;
    virtual QString hostName() const;
    // "arm64" on 64-bit ARM, "x86_64" on 64-bit Intel/AMD, otherwise the CPU name Qt reports.
    virtual QString architecture() const;
    // The machine's platform identifier (/etc/machine-id); empty when unknown.
    virtual QByteArray machineId() const;

    static const SystemInfo &current();
    // Replaces the process-wide instance (tests); nullptr restores the real one. Not owned.
    static void setCurrent(const SystemInfo *info);
};
