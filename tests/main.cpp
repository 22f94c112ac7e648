#include "LoopbackGuard.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Names each test that tried to reach beyond loopback, with what it tried; the run then fails. A test of
// the guard itself takes what it provoked before it ends.
class LoopbackReport final : public ::testing::EmptyTestEventListener
{
public:
    static inline bool anyReported = false;

private:
    void OnTestEnd(const ::testing::TestInfo &test) override
    {
        for (const std::string &refused : LoopbackGuard::takeRefused()) {
            std::fprintf(stderr, "%s.%s reached beyond loopback: %s\n", test.test_suite_name(), test.name(),
                         refused.c_str());
            anyReported = true;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Nothing a test runs may leave this machine.
    LoopbackGuard::arm();
    // Without a display the tests still run: logic tests need no window.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QuorvaneTests"));
    QApplication::setApplicationName(QStringLiteral("qv_tests"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new LoopbackReport);
    const int result = RUN_ALL_TESTS();
    if (LoopbackReport::anyReported || !LoopbackGuard::takeRefused().empty()) {
        std::fprintf(stderr, "FAILED: the tests tried to reach beyond loopback (see above)\n");
        return 1;
    }
    return result;
}
