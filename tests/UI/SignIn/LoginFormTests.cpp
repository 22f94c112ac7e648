/*
 * Checks LoginForm's rules against a table. Submitting needs an email that is more than white
 * space, where the ideographic space U+3000 also counts as white space, and a non-empty password,
 * even one of spaces only. submittedEmail trims the white space around the address.
 */
#include "UI/SignIn/LoginForm.h"

#include <gtest/gtest.h>

namespace {

TEST(LoginFormTest, SubmittingNeedsAnAddressBesidesWhiteSpaceAndAnyPassword)
{
    struct Row
    {
        QString email;
        QString password;
        bool canSubmit;
    };
    const Row rows[] = {
        {"", "", false},
        {"ada@example.com", "", false},
        {"", "secret", false},
        {" \n\t ", "secret", false},
        {"\u3000", "secret", false},
        {"ada@example.com", "   ", true},
        {" ada@example.com\n", "secret", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.email.toStdString() + "|" + row.password.toStdString());
        // The table covers empty fields, white-space-only emails and padded emails.
        EXPECT_EQ(LoginForm::canSubmit(row.email, row.password), row.canSubmit);
    }
    EXPECT_EQ(LoginForm::submittedEmail(QStringLiteral("\t ada@example.com \r\n")),
              QStringLiteral("ada@example.com"));
}

} // namespace
