#include "UI/Fixtures/ShippedQml.h"
#include "UI/Fixtures/TextTableChecks.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The screens' texts live in C++ tables that are tested in both languages; QML only binds them. A text
// picked in QML would escape those tests, and a Chinese one written there would be the sign of it.
TEST(TextTableRule, NoShippedQmlPicksATextByLanguage)
{
    const QMap<QString, QString> sources = shippedQml();
    ASSERT_GT(sources.size(), 30);
    const QRegularExpression wrapper(QStringLiteral(R"(function\s+t\s*\()"));
    const QRegularExpression languageChoice(QStringLiteral(R"(===\s*"chinese"\s*\?)"));
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        const std::string file = it.key().toStdString();
        EXPECT_FALSE(holdsHan(it.value())) << file << " holds a Chinese text";
        EXPECT_FALSE(wrapper.match(it.value()).hasMatch()) << file << " picks texts through t()";
        EXPECT_FALSE(languageChoice.match(it.value()).hasMatch()) << file << " picks a text by language";
    }
}

} // namespace
