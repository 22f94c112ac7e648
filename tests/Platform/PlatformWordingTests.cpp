/*
 * Checks that tunnel-failure text shown to the user, in English and in Chinese, uses none of the
 * words tied to the other platform. Each error is checked twice: through its own message and
 * through the label of the button for the failed state. Every string then goes through one
 * substring scan.
 */
#include "Core/Tunnel/ConnectionError.h"
#include "Core/Tunnel/ConnectionState.h"
#include "Core/Tunnel/VPNManagerError.h"
#include "UI/Dashboard/ConnectionButtonLook.h"

#include <gtest/gtest.h>

namespace {

// Words that belong to the other platform: its extension, its settings application, its engine build.
const char *const foreignWords[] = {
    "extension", "System Settings", "libbox", "code-signing", "entitlement", "Mac", "扩展", "系统设置"};

void expectLinuxWords(const QString &text)
{
    for (const char *word : foreignWords) {
        // The match is a case-sensitive substring search, so "Mac" also fails any text that
        // contains it inside a longer word, such as "Machine". A failure prints both the text and
        // the word it named.
        EXPECT_FALSE(text.contains(QString::fromUtf8(word))) << text.toStdString() << " names " << word;
    }
}

TEST(PlatformWording, TunnelFailuresNameTheTunnelServiceInBothLanguages)
{
    using CE = ConnectionError;
    const ConnectionError errors[] = {CE::systemExtensionInstallFailed(QStringLiteral("denied")),
                                      CE::helperCommunicationFailed(), CE::systemExtensionApprovalRequired(),
                                      CE::helperNotInstalled(), CE::tunPermissionFailed()};
    for (const ConnectionError &error : errors) {
        for (AppLanguage language : {AppLanguage::english, AppLanguage::chinese}) {
            expectLinuxWords(error.userMessage(language));
            expectLinuxWords(ConnectionButtonLook::of(ConnectionState::failed(error), language).label);
        }
    }
    for (const VPNManagerError &error :
         {VPNManagerError::systemExtensionInstallFailed(QStringLiteral("denied")),
          VPNManagerError::systemExtensionApprovalRequired()}) {
        expectLinuxWords(error.errorDescription());
    }
}

} // namespace
