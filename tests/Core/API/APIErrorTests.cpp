/*
 * Checks APIError's user messages in English and Chinese for each kind of error, and that
 * AppLanguage::system follows the preferred languages reported through SystemInfo. It also checks
 * that equality compares kind and payload. PreferredLanguages installs itself as the current
 * SystemInfo while it lives and clears it when destroyed, so each scope in a test sees only its
 * own language list.
 */
#include "Core/API/APIError.h"
#include "Platform/SystemInfo.h"

#include <gtest/gtest.h>

namespace {

// The destructor sets the current SystemInfo to null rather than restoring an earlier one, so two
// of these must not be alive at once.
class PreferredLanguages final : public SystemInfo
{
public:
    explicit PreferredLanguages(QStringList languages) : m_languages(std::move(languages))
    {
        setCurrent(this);
    }
    ~PreferredLanguages() override { setCurrent(nullptr); }
    QStringList preferredLanguages() const override { return m_languages; }

private:
    QStringList m_languages;
};

} // namespace

TEST(APIErrorTests, MessagesInBothLanguages)
{
    struct Case
    {
        APIError error;
        QString english;
        QString chinese;
    };
    // The English messages lower-case the server and decoding detail, while the Chinese ones keep
    // it as given. An empty detail still prints its colon, and a missing one drops it.
    const std::vector<Case> cases{
        {APIError::server(502, std::nullopt), "server error (502).", "服务器错误（502）。"},
        {APIError::server(400, "Code_Full"), "server error (400): code_full.",
         "服务器错误（400）：Code_Full。"},
        {APIError::server(400, ""), "server error (400): .", "服务器错误（400）：。"},
        {APIError::decoding("Member \"X\" Is Missing"),
         "we got an unexpected response. member \"x\" is missing",
         "服务器返回了意外响应。Member \"X\" Is Missing"},
        {APIError::unknown("Boom"), "something went wrong. boom", "出现了一些问题。Boom"},
        {APIError::transport(QNetworkReply::ConnectionRefusedError), "network hiccup. try again.",
         "网络连接不稳定，请重试。"},
        // A refused certificate or protocol version (a server that speaks only TLS 1.1), and a redirect loop,
        // say what happened.
        {APIError::transport(QNetworkReply::SslHandshakeFailedError),
         "the secure connection to the server failed.", "无法与服务器建立安全连接。"},
        {APIError::transport(QNetworkReply::TooManyRedirectsError),
         "the server keeps redirecting. try again later.", "服务器反复重定向，请稍后再试。"},
        {APIError::unauthorized(), "your session expired. sign in again.", "登录已过期，请重新登录。"},
        {APIError::offline(), "you're offline.", "你当前处于离线状态。"},
        {APIError::deviceLimitReached(), "you've hit your device limit.", "你已达到设备数量上限。"},
        {APIError::clientUpgradeRequired(),
         "this version of quorvane is no longer supported. download the latest from " +
             APIError::serviceWebHost() + ".",
         "当前版本的 quorvane 已不再受服务器支持。请从 " + APIError::serviceWebHost() + " 下载最新版。"},
    };
    for (const Case &c : cases) {
        // Tracing by description names the failing case in the output.
        SCOPED_TRACE(c.error.description().toStdString());
        EXPECT_EQ(c.error.userMessage(AppLanguage::english), c.english);
        EXPECT_EQ(c.error.userMessage(AppLanguage::chinese), c.chinese);
    }
    // The host placed in the upgrade message must be non-empty and must not start with api.
    EXPECT_FALSE(APIError::serviceWebHost().isEmpty());
    EXPECT_FALSE(APIError::serviceWebHost().startsWith("api."));
}

TEST(APIErrorTests, SystemLanguageFollowsTheSystem)
{
    const APIError error = APIError::timeout();
    {
        // A Chinese variant tag first in the list is enough for system to pick Chinese; an
        // explicit language ignores the list.
        PreferredLanguages chinese({"zh-Hant-TW", "en-US"});
        EXPECT_EQ(error.userMessage(AppLanguage::system), "服务器响应超时。");
        EXPECT_EQ(error.userMessage(AppLanguage::english), "the server took too long.");
    }
    // A list with neither English nor Chinese falls back to English.
    PreferredLanguages english({"fr-FR"});
    EXPECT_EQ(error.userMessage(AppLanguage::system), "the server took too long.");
    EXPECT_EQ(error.userMessage(AppLanguage::chinese), "服务器响应超时。");
}

TEST(APIErrorTests, EqualityComparesPayloads)
{
    EXPECT_EQ(APIError::server(400, "a"), APIError::server(400, "a"));
    EXPECT_NE(APIError::server(400, "a"), APIError::server(400, "b"));
    // A missing detail and an empty one differ, matching their different messages above.
    EXPECT_NE(APIError::server(400, std::nullopt), APIError::server(400, ""));
    EXPECT_NE(APIError::server(400, "a"), APIError::server(401, "a"));
    EXPECT_EQ(APIError::transport(QNetworkReply::HostNotFoundError),
              APIError::transport(QNetworkReply::HostNotFoundError));
    EXPECT_NE(APIError::transport(QNetworkReply::HostNotFoundError),
              APIError::transport(QNetworkReply::TimeoutError));
    EXPECT_NE(APIError::decoding("x"), APIError::unknown("x"));
    EXPECT_EQ(APIError::offline(), APIError::offline());
    EXPECT_NE(APIError::offline(), APIError::timeout());
}
