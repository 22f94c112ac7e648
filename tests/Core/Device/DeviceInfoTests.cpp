/*
 * Checks that DeviceInfo::current combines the given identifier with the host name and OS version
 * from the registered system info, the app version from the information dictionary and the
 * architecture fixed at build time.
 */
#include "Core/Device/DeviceInfo.h"
#include "Platform/InfoDictionary.h"
#include "Platform/SystemInfo.h"

#include <gtest/gtest.h>

namespace {

class FakeSystem final : public SystemInfo
{
public:
    FakeSystem(QString host, OSVersion version) : m_host(std::move(host)), m_version(version)
    {
        // Registering in the constructor and clearing in the destructor ties the fake to this
        // object's scope, so each loop case has its own.
        SystemInfo::setCurrent(this);
    }
    ~FakeSystem() override { SystemInfo::setCurrent(nullptr); }
    QString hostName() const override { return m_host; }
    OSVersion osVersion() const override { return m_version; }
    // A run-time answer that differs from the build, to show that the build's constant wins.
    QString architecture() const override { return QStringLiteral("riscv64"); }

private:
    QString m_host;
    OSVersion m_version;
};

#if defined(__aarch64__)
// The expected architecture follows the build target: arm64 builds expect arm64, all others
// x86_64.
const QString builtFor = QStringLiteral("arm64");
#else
const QString builtFor = QStringLiteral("x86_64");
#endif

} // namespace

TEST(DeviceInfo, DescribesThisDeviceFromTheSystemAndTheBuild)
{
    InfoDictionary::setOverride(
        QVariantMap{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.4.0")}});
    // An empty host name falls back to "this computer"; the OS version is formatted as "Linux
    // major.minor.patch", so {6, 1, 12} becomes "Linux 6.1.12".
    const struct
    {
        QString host;
        SystemInfo::OSVersion version;
        QString name;
        QString osVersion;
    } cases[] = {
        {QStringLiteral("build-box"),
         {6, 1, 12},
         QStringLiteral("build-box"),
         QStringLiteral("Linux 6.1.12")},
        {QString(), {15, 0, 0}, QStringLiteral("this computer"), QStringLiteral("Linux 15.0.0")},
    };
    for (const auto &c : cases) {
        const FakeSystem system(c.host, c.version);
        const DeviceInfo info = DeviceInfo::current(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
        EXPECT_EQ(info,
                  (DeviceInfo{QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), c.name,
                              QStringLiteral("Linux"), c.osVersion, builtFor, QStringLiteral("1.4.0")}));
    }
    // Clears the dictionary override so later tests read the real values.
    InfoDictionary::reset();
}
