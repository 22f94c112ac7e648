#include "UI/Shared/ErrorText.h"
#include "UI/Shared/FailureLine.h"

#include "Core/API/APIError.h"
#include "Core/Utilities/OutsideText.h"

#include <gtest/gtest.h>

namespace {

// Every way a caught error becomes a line on a screen keeps the service's part short and without
// bidirectional controls, whatever the service sent.
TEST(ErrorTextTest, AHugeServiceMessageStaysShortOnEveryScreenLine)
{
    const QString huge = QChar(0x202E) + QString(4 << 20, QLatin1Char('m'));
    const std::exception_ptr errors[] = {std::make_exception_ptr(APIError::server(500, huge)),
                                         std::make_exception_ptr(std::runtime_error(huge.toStdString()))};
    for (const std::exception_ptr &error : errors) {
        const QString lines[] = {
            ErrorText::localizedDescription(error),
            failureLine(AppLanguage::english, QStringLiteral("failed: "), QStringLiteral("失败："), error),
            failureLine(AppLanguage::chinese, QStringLiteral("failed: "), QStringLiteral("失败："), error),
        };
        for (const QString &line : lines) {
            EXPECT_LT(line.size(), OutsideText::messageLimit + 40) << line.left(60).toStdString();
            EXPECT_FALSE(line.contains(QChar(0x202E))) << line.left(60).toStdString();
        }
    }
}

} // namespace
