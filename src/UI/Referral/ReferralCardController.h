#pragma once

#include "App/AppLanguage.h"
#include "Core/API/APIClientProtocol.h"
#include "Core/Auth/SessionManager.h"
#include "Core/Concurrency/Clock.h"
#include "Core/Concurrency/Job.h"
#include "Core/Device/DeviceIdentityService.h"
#include "UI/Desktop/Clipboard.h"
#include "UI/Referral/ReferralTexts.h"
#include "UI/Shared/CopyConfirmation.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The referral card's own state: the user's referral status, loaded for the current access token, the share
// link and its copy, and the redemption of a friend's code. Made by the card's view and destroyed with it;
// work still running then finishes without touching it.
class ReferralCardController final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++ with its services, one for each view")
    // The setting "appLanguage" ("english", "chinese"; anything else follows the system). Texts made from a
    // service answer keep the language they were made in.
    Q_PROPERTY(QString language READ languageRawValue WRITE setLanguageRawValue NOTIFY languageChanged)
    // The service's web site ("QVWebsiteURL"); the share link starts with its scheme and host.
    Q_PROPERTY(QString websiteURL READ websiteURL WRITE setWebsiteURL NOTIFY websiteURLChanged)

    // The loaded status as shown. Empty texts stand for absent values.
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY statusChanged)
    Q_PROPERTY(bool hasCode READ hasCode NOTIFY statusChanged)
    Q_PROPERTY(QString code READ code NOTIFY statusChanged)
    Q_PROPERTY(QString slotsLine READ slotsLine NOTIFY statusTextsChanged)
    Q_PROPERTY(QString payoutLine READ payoutLine NOTIFY statusTextsChanged)
    Q_PROPERTY(QString shareURL READ shareURL NOTIFY statusTextsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorChanged)
    // Which of the status section's three contents shows: the status, the load error or "loading…".
    Q_PROPERTY(bool showsLoadError READ showsLoadError NOTIFY statusContentChanged)
    Q_PROPERTY(bool showsLoading READ showsLoading NOTIFY statusContentChanged)

    Q_PROPERTY(bool didCopyLink READ didCopyLink NOTIFY didCopyLinkChanged)
    Q_PROPERTY(QString copyLinkLabel READ copyLinkLabel NOTIFY labelsChanged)

    // The code field: every write is upper-cased and clears the redeem section's lines.
    Q_PROPERTY(QString redeemCode READ redeemCode WRITE setRedeemCode NOTIFY redeemCodeChanged)
    Q_PROPERTY(bool isRedeeming READ isRedeeming NOTIFY isRedeemingChanged)
    Q_PROPERTY(bool canRedeem READ canRedeem NOTIFY canRedeemChanged)
    Q_PROPERTY(QString redeemMessage READ redeemMessage NOTIFY redeemMessageChanged)
    Q_PROPERTY(QString redeemError READ redeemError NOTIFY redeemErrorChanged)
    Q_PROPERTY(QString redeemButtonLabel READ redeemButtonLabel NOTIFY labelsChanged)

    // The fixed texts, in the current language.
    Q_PROPERTY(ReferralTexts texts READ texts NOTIFY languageChanged)

public:
    // Starts the first load (on the next event-loop turn) when a token is stored, and a new one at every
    // change of the session's tokens.
    ReferralCardController(std::shared_ptr<APIClientProtocol> api, std::shared_ptr<SessionManager> session,
                           std::shared_ptr<DeviceIdentityService> identity, Clock &clock,
                           Clipboard &clipboard, QObject *parent = nullptr);
    ~ReferralCardController() override;

    // Puts the share link on the clipboard; "copied" shows for 1.5 seconds after each copy.
    Q_INVOKABLE void copyShareLink();
    // Redeems the typed code once it is redeemable and nothing else is being redeemed.
    Q_INVOKABLE void handleRedeem();

    QString languageRawValue() const { return AppLanguages::rawValue(m_language); }
    void setLanguageRawValue(const QString &raw);
    const QString &websiteURL() const { return m_websiteURL; }
    void setWebsiteURL(const QString &url);

    const std::optional<ReferralStatus> &status() const { return m_status; }
    bool hasStatus() const { return m_status.has_value(); }
    bool hasCode() const { return m_status && m_status->code; }
    QString code() const;
    QString slotsLine() const;
    QString payoutLine() const;
    QString shareURL() const;
    bool isLoading() const { return m_isLoading; }
    QString loadError() const { return m_loadError.value_or(QString()); }
    bool showsLoadError() const { return !m_status && m_loadError; }
    bool showsLoading() const { return !m_status && !m_loadError; }

    bool didCopyLink() const { return m_didCopyLink.isOn(); }
    QString copyLinkLabel() const;

    const QString &redeemCode() const { return m_redeemCode; }
    void setRedeemCode(const QString &text);
    bool isRedeeming() const { return m_isRedeeming; }
    bool canRedeem() const;
    QString redeemMessage() const { return m_redeemMessage.value_or(QString()); }
    QString redeemError() const { return m_redeemError.value_or(QString()); }
    QString redeemButtonLabel() const;

    ReferralTexts texts() const { return ReferralTexts::in(m_language); }

signals:
    void languageChanged();
    void websiteURLChanged();
    void statusChanged();
    void statusTextsChanged();
    void isLoadingChanged();
    void loadErrorChanged();
    void statusContentChanged();
    void didCopyLinkChanged();
    void labelsChanged();
    void redeemCodeChanged();
    void isRedeemingChanged();
    void canRedeemChanged();
    void redeemMessageChanged();
    void redeemErrorChanged();

private:
    // Loads for the token now stored when it differs from the one the last load was keyed by.
    void followTokens();
    // Replaces the running load, if any, with one for token.
    Job<void> startLoad(const QString &token);
    // A load for the stored token unless one runs already (that one's result will do).
    Job<void> refresh();
    static QCoro::Task<void> runLoad(QPointer<ReferralCardController> self, int generation, QString token,
                                     std::shared_ptr<APIClientProtocol> api,
                                     std::shared_ptr<DeviceIdentityService> identity, std::stop_token stop);
    static QCoro::Task<void> runRedeem(QPointer<ReferralCardController> self, QString code, QString token,
                                       std::shared_ptr<APIClientProtocol> api,
                                       std::shared_ptr<DeviceIdentityService> identity);
    void finishLoad(int generation, std::optional<ReferralStatus> status, std::optional<QString> error);

    void setStatus(std::optional<ReferralStatus> status);
    void setIsLoading(bool value);
    void setLoadError(std::optional<QString> error);
    // The field's content without the edit rule: a success empties it and keeps its line.
    void replaceRedeemCode(const QString &code);
    void setIsRedeeming(bool value);
    void setRedeemMessage(std::optional<QString> message);
    void setRedeemError(std::optional<QString> error);
    // Runs change() and announces canRedeem when it flipped.
    template <typename Change>
    void updatingCanRedeem(Change change);

    const std::shared_ptr<APIClientProtocol> m_api;
    const std::shared_ptr<SessionManager> m_session;
    const std::shared_ptr<DeviceIdentityService> m_identity;
    Clipboard &m_clipboard;

    AppLanguage m_language = AppLanguage::system;
    QString m_websiteURL;

    // The token the current load is keyed by; none while no token is stored.
    std::optional<QString> m_loadKey;
    Job<void> m_loadJob;
    // Raised by every new load, so that an older one's answer is dropped.
    int m_loadGeneration = 0;

    std::optional<ReferralStatus> m_status;
    bool m_isLoading = false;
    std::optional<QString> m_loadError;
    CopyConfirmation m_didCopyLink;
    QString m_redeemCode;
    bool m_isRedeeming = false;
    std::optional<QString> m_redeemMessage;
    std::optional<QString> m_redeemError;
};
