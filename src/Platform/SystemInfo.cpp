/*
 * Reads locale, kernel version, host name, processor and machine identifier through Qt. current()
 * returns the replaceable instance when one is set and otherwise falls back to the built-in one.
 */
#include "Platform/SystemInfo.h"

#include <QLocale>
#include <QOperatingSystemVersion>
#include <QSysInfo>

#include <atomic>

namespace {
const SystemInfo realSystemInfo;
std::atomic<const SystemInfo *> currentInfo{nullptr};
} // namespace

QStringList SystemInfo::preferredLanguages() const
{
    return QLocale::system().uiLanguages();
}

QString SystemInfo::currentLocaleIdentifier() const
{
    return QLocale::system().name();
}

SystemInfo::OSVersion SystemInfo::osVersion() const
{
    // The kernel release, e.g. "6.1.0-18-amd64": its leading numbers.
    const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
    OSVersion v;
    int *fields[] = {&v.major, &v.minor, &v.patch};
    // Missing parts stay 0, and a part without leading digits becomes 0: "5.15" gives 5, 15, 0.
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        QString digits;
        for (const QChar c : parts[i]) {
            if (!c.isDigit()) {
                break;
            }
            digits.append(c);
        }
        *fields[i] = digits.toInt();
    }
    return v;
}

QString SystemInfo::hostName() const
{
    return QSysInfo::machineHostName();
}

QString SystemInfo::architecture() const
{
    // Qt already names the two 64-bit processors "arm64" and "x86_64".
    return QSysInfo::currentCpuArchitecture();
}

QByteArray SystemInfo::machineId() const
{
    return QSysInfo::machineUniqueId();
}

const SystemInfo &SystemInfo::current()
{
    const SystemInfo *info = currentInfo.load();
    return info ? *info : realSystemInfo;
}

void SystemInfo::setCurrent(const SystemInfo *info)
{
    // Atomic, so readers on other threads see the new pointer whole. The caller keeps the object
    // alive.
    currentInfo.store(info);
}
