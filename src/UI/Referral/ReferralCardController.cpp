/*
 * Runs the referral card's loads and redemptions as jobs and applies their results to the card's
 * properties. Loads are keyed by the session's access token: followTokens starts one when the
 * token changes and clears everything on sign-out. Each load carries a generation number, so
 * finishLoad drops answers from loads that were replaced. The coroutines hold the controller
 * through a QPointer and keep their own shared pointers to the services, so they stop touching it
 * once it is gone. Each setter compares first and emits only on a change, and updatingCanRedeem
 * announces canRedeem whenever one of its inputs flips it.
 */
#include "UI/Referral/ReferralCardController.h"

#include "App/AppStateErrors.h"
#include "Core/Utilities/OutsideText.h"
#include "UI/Referral/ReferralCardPresenter.h"
#include "UI/Shared/ErrorText.h"

using namespace ReferralCardPresenter;

ReferralCardController::ReferralCardController(std::shared_ptr<APIClientProtocol> api,
                                               std::shared_ptr<SessionManager> session,
                                               std::shared_ptr<DeviceIdentityService> identity, Clock &clock,
                                               Clipboard &clipboard, QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_session(std::move(session)), m_identity(std::move(identity)),
      m_clipboard(clipboard), m_didCopyLink(clock)
{
    // Both the flag and the copy-link label depend on the confirmation, so each of its changes
    // announces both.
    connect(&m_didCopyLink, &CopyConfirmation::changed, this, [this] {
        emit didCopyLinkChanged();
        emit labelsChanged();
    });
    connect(m_session.get(), &SessionManager::tokensChanged, this, &ReferralCardController::followTokens);
    // Called once here so that a token already stored starts the first load.
    followTokens();
}

ReferralCardController::~ReferralCardController()
{
    // Cancels only the load. A redemption still running finishes later and finds its guarded
    // pointer null.
    m_loadJob.cancel();
}

void ReferralCardController::followTokens()
{
    const std::optional<QString> token = m_session->accessToken();
    // Compared as optionals, so an unchanged token, or staying signed out, does nothing.
    if (token == m_loadKey) {
        return;
    }
    m_loadKey = token;
    if (token) {
        // Even while an older load runs: its answer belongs to the token that was replaced.
        startLoad(*token);
        return;
    }
    // Signed out: nothing of the previous account may stay on screen.
    m_loadJob.cancel();
    m_loadJob = {};
    // Raising the generation makes finishLoad drop the answer of a load that comes back despite
    // the cancellation.
    ++m_loadGeneration;
    setStatus(std::nullopt);
    setLoadError(std::nullopt);
    setIsLoading(false);
}

Job<void> ReferralCardController::startLoad(const QString &token)
{
    m_loadJob.cancel();
    // Taken after the increment: the first load gets 1 and a replacement gets 2, and only the
    // latest one passes the check in finishLoad.
    const int generation = ++m_loadGeneration;
    setIsLoading(true);
    setLoadError(std::nullopt);

    // Everything the job needs is captured by value, so it can run on after the controller is
    // destroyed mid-load.
    const QPointer<ReferralCardController> self(this);
    auto api = m_api;
    auto identity = m_identity;
    m_loadJob = Job<void>::start([self, generation, token, api, identity](std::stop_token stop) {
        return runLoad(self, generation, token, api, identity, std::move(stop));
    });
    // Returned so that a redemption can await the load it caused.
    return m_loadJob;
}

Job<void> ReferralCardController::refresh()
{
    const std::optional<QString> token = m_session->accessToken();
    // A missing token or a running load gives a default Job, which runRedeem tests with isValid.
    if (!token || m_isLoading) {
        return {};
    }
    // Keyed here too, so that followTokens does not start a second load for this same token.
    m_loadKey = token;
    return startLoad(*token);
}

QCoro::Task<void> ReferralCardController::runLoad(QPointer<ReferralCardController> self, int generation,
                                                  QString token, std::shared_ptr<APIClientProtocol> api,
                                                  std::shared_ptr<DeviceIdentityService> identity,
                                                  std::stop_token stop)
{
    // Every throw is caught, cancellation through stop included, so that the controller's state is
    // still updated afterwards.
    std::exception_ptr failure;
    std::optional<ReferralStatus> status;
    try {
        const QString deviceID = identity->getOrCreateID();
        auto fetching = api->fetchReferralStatus(token, deviceID, std::move(stop));
        status = co_await fetching;
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked after the await, because the controller may have been destroyed while the request
    // ran.
    if (!self) {
        co_return;
    }
    std::optional<QString> error;
    // A cancellation sets no error text.
    if (failure && !ErrorText::isCancellation(failure)) {
        // The text is made in the language current when the load ends, and it keeps that language
        // after later changes.
        error = AppStateErrors::userText(failure, self->m_language);
    }
    self->finishLoad(generation, std::move(status), std::move(error));
}

void ReferralCardController::finishLoad(int generation, std::optional<ReferralStatus> status,
                                        std::optional<QString> error)
{
    // A stale answer is dropped whole, loading flag included, because the newer load owns that
    // flag.
    if (generation != m_loadGeneration) {
        return;
    }
    // A failed load keeps the status already shown, so showsLoadError is true only when no status
    // was there.
    if (status) {
        setStatus(std::move(status));
    }
    if (error) {
        setLoadError(std::move(error));
    }
    setIsLoading(false);
}

void ReferralCardController::copyShareLink()
{
    // Without a status, or without a link from the presenter, nothing is copied and no
    // confirmation shows.
    const std::optional<QString> link = ReferralCardPresenter::shareURL(m_status, m_websiteURL);
    if (!link) {
        return;
    }
    m_clipboard.setText(*link);
    m_didCopyLink.confirm();
}

void ReferralCardController::handleRedeem()
{
    // canRedeem already rules out a running redemption and a code of the wrong length.
    if (!canRedeem()) {
        return;
    }
    const QString code = normalizedCode(m_redeemCode);
    const std::optional<QString> token = m_session->accessToken();
    // Signed out: nothing is sent and no state changes.
    if (!token) {
        return;
    }
    setIsRedeeming(true);
    setRedeemError(std::nullopt);
    setRedeemMessage(std::nullopt);

    const QPointer<ReferralCardController> self(this);
    auto api = m_api;
    auto identity = m_identity;
    // The token is copied now, so a later change of the session's tokens does not alter the
    // request already made.
    const QString sentToken = *token;
    // Nobody cancels a redemption: once sent, its outcome is shown if the card is still there.
    Job<void>::start([self, code, sentToken, api, identity](std::stop_token) {
        return runRedeem(self, code, sentToken, api, identity);
    });
}

QCoro::Task<void> ReferralCardController::runRedeem(QPointer<ReferralCardController> self, QString code,
                                                    QString token, std::shared_ptr<APIClientProtocol> api,
                                                    std::shared_ptr<DeviceIdentityService> identity)
{
    std::exception_ptr failure;
    try {
        const QString deviceID = identity->getOrCreateID();
        auto redeeming = api->redeemReferralCode(code, token, deviceID);
        const ReferralRedeemResponse response = co_await redeeming;
        if (!self) {
            co_return;
        }
        // The field is emptied through replaceRedeemCode rather than setRedeemCode, so the message
        // just set is not cleared again.
        self->setRedeemMessage(creditMessage(response.creditCents, self->m_language));
        self->replaceRedeemCode(QString());
        // So that the status section shows the redemption; a load already running stands in for it.
        const Job<void> following = self->refresh();
        // An invalid job means a load was already running or no token is stored. Either way, that
        // running load's result serves.
        if (following.isValid()) {
            // isRedeeming stays true until this reload ends, so the button keeps its redeeming
            // label throughout.
            co_await following;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure && !ErrorText::isCancellation(failure)) {
        // Rethrown only to choose the text by type: an APIError maps to the redemption's own text,
        // and anything else to its general description.
        try {
            std::rethrow_exception(failure);
        } catch (const APIError &error) {
            self->setRedeemError(mapRedeemError(error, self->m_language));
        } catch (...) {
            self->setRedeemError(ErrorText::localizedDescription(failure));
        }
    }
    // Reached on every path where the controller still exists, after success or failure.
    self->setIsRedeeming(false);
}

void ReferralCardController::setLanguageRawValue(const QString &raw)
{
    // Equal languages return early, so nothing is announced again.
    const AppLanguage language = AppLanguages::fromSetting(raw);
    if (m_language == language) {
        return;
    }
    m_language = language;
    emit languageChanged();
    // Status lines and button labels are made in the language, so they are announced as well.
    emit statusTextsChanged();
    emit labelsChanged();
}

void ReferralCardController::setWebsiteURL(const QString &url)
{
    if (m_websiteURL == url) {
        return;
    }
    m_websiteURL = url;
    emit websiteURLChanged();
    // The share link is built from the website address, so the status texts change with it.
    emit statusTextsChanged();
}

QString ReferralCardController::code() const
{
    // Bidi control characters are removed from the service's code before it is shown.
    return m_status ? OutsideText::withoutBidiControls(m_status->code.value_or(QString())) : QString();
}

QString ReferralCardController::slotsLine() const
{
    return ReferralCardPresenter::slotsLine(m_status, m_language);
}

QString ReferralCardController::payoutLine() const
{
    return m_status ? ReferralCardPresenter::payoutLine(*m_status, m_language).value_or(QString())
                    : QString();
}

QString ReferralCardController::shareURL() const
{
    return ReferralCardPresenter::shareURL(m_status, m_websiteURL).value_or(QString());
}

QString ReferralCardController::copyLinkLabel() const
{
    const ReferralTexts shown = texts();
    return m_didCopyLink.isOn() ? shown.copied : shown.copyLink;
}

void ReferralCardController::setRedeemCode(const QString &text)
{
    // Typing "ab12" stores "AB12" and still emits even when the stored code is already "AB12",
    // because the field shows lower case. Typing "AB12" again returns early.
    const QString upper = text.toUpper();
    if (upper == m_redeemCode && upper == text) {
        return;
    }
    // Announced even when only the field still shows lower case, so that it takes the upper-cased text.
    updatingCanRedeem([&] { m_redeemCode = upper; });
    emit redeemCodeChanged();
    // Any edit clears the last redemption's message and error.
    setRedeemError(std::nullopt);
    setRedeemMessage(std::nullopt);
}

bool ReferralCardController::canRedeem() const
{
    return !m_isRedeeming && isRedeemableLength(m_redeemCode);
}

QString ReferralCardController::redeemButtonLabel() const
{
    const ReferralTexts shown = texts();
    return m_isRedeeming ? shown.redeeming : shown.redeem;
}

void ReferralCardController::setStatus(std::optional<ReferralStatus> status)
{
    // Optionals compare by value, so a reload that returns the same status emits nothing.
    if (m_status == status) {
        return;
    }
    m_status = std::move(status);
    emit statusChanged();
    emit statusTextsChanged();
    // Sent with status changes and with load-error changes alike, because showsLoading and
    // showsLoadError read both.
    emit statusContentChanged();
}

void ReferralCardController::setIsLoading(bool value)
{
    if (m_isLoading != value) {
        m_isLoading = value;
        emit isLoadingChanged();
    }
}

void ReferralCardController::setLoadError(std::optional<QString> error)
{
    if (m_loadError == error) {
        return;
    }
    m_loadError = std::move(error);
    emit loadErrorChanged();
    emit statusContentChanged();
}

void ReferralCardController::replaceRedeemCode(const QString &code)
{
    if (m_redeemCode == code) {
        return;
    }
    updatingCanRedeem([&] { m_redeemCode = code; });
    emit redeemCodeChanged();
}

void ReferralCardController::setIsRedeeming(bool value)
{
    if (m_isRedeeming == value) {
        return;
    }
    // The flag changes inside updatingCanRedeem because canRedeem reads it.
    updatingCanRedeem([&] { m_isRedeeming = value; });
    emit isRedeemingChanged();
    // The redeem button's label depends on isRedeeming.
    emit labelsChanged();
}

void ReferralCardController::setRedeemMessage(std::optional<QString> message)
{
    if (m_redeemMessage != message) {
        m_redeemMessage = std::move(message);
        emit redeemMessageChanged();
    }
}

void ReferralCardController::setRedeemError(std::optional<QString> error)
{
    if (m_redeemError != error) {
        m_redeemError = std::move(error);
        emit redeemErrorChanged();
    }
}

template <typename Change>
void ReferralCardController::updatingCanRedeem(Change change)
{
    // Sampled before and after the change, so canRedeemChanged fires only on a flip, for example
    // when a code reaches a redeemable length.
    const bool before = canRedeem();
    change();
    if (canRedeem() != before) {
        emit canRedeemChanged();
    }
}
