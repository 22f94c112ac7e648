/*
 * Drives the billing tab's "manage subscription" row. A press clears the old error, sets the busy
 * flag and starts a job running openPortal with a copy of the fetch. When the request ends, finish
 * either shows a failure line or opens the address through the UrlOpener, and then clears the busy
 * flag. The coroutine reaches the controller only through a QPointer, so closing the tab
 * mid-request just drops the result.
 */
#include "UI/Settings/BillingPortalController.h"

#include "Core/Concurrency/Job.h"
#include "UI/Shared/FailureLine.h"

BillingPortalController::BillingPortalController(QObject *parent)
    : BillingPortalController({}, {}, UrlOpener::current(), parent)
{}

BillingPortalController::BillingPortalController(Fetch fetch, std::function<AppLanguage()> language,
                                                 UrlOpener &opener, QObject *parent)
    : QObject(parent), m_fetch(std::move(fetch)), m_language(std::move(language)), m_opener(opener)
{}

void BillingPortalController::setServices(Fetch fetch, std::function<AppLanguage()> language)
{
    m_fetch = std::move(fetch);
    m_language = std::move(language);
}

AppLanguage BillingPortalController::language() const
{
    // Without a language function, texts follow the system language.
    return m_language ? m_language() : AppLanguage::system;
}

void BillingPortalController::handleOpenBillingPortal()
{
    // A press while busy or without a fetch does nothing at all, not even clear the error.
    if (m_isOpeningBilling || !m_fetch) {
        return;
    }
    setBillingError(QString());
    setOpening(true);
    QPointer<BillingPortalController> self(this);
    // The fetch is copied into the job, so a setServices during the request does not change it.
    // The stop token is not used.
    Job<void>::start([self, fetch = m_fetch](std::stop_token) { return openPortal(self, fetch); });
}

QCoro::Task<void> BillingPortalController::openPortal(QPointer<BillingPortalController> self, Fetch fetch)
{
    QUrl url;
    std::exception_ptr error;
    try {
        auto request = fetch();
        // Both a throw from calling fetch and one from awaiting it are caught here.
        url = co_await request;
    } catch (...) {
        error = std::current_exception();
    }
    // If the controller is gone, the address is not opened.
    if (self) {
        self->finish(url, error);
    }
}

void BillingPortalController::finish(const QUrl &url, const std::exception_ptr &error)
{
    const QString englishPrefix = QStringLiteral("couldn't open the billing portal — ");
    const QString chinesePrefix = QStringLiteral("无法打开账单门户：");
    if (error) {
        setBillingError(failureLine(language(), englishPrefix, chinesePrefix, error));
    } else if (!UrlOpener::isOpenableServiceURL(url)) {
        // Only a secure address from the service is handed to the browser.
        setBillingError(failureLine(language(), englishPrefix, chinesePrefix,
                                    AppLanguages::text(language(), QStringLiteral("the address is not https"),
                                                       QStringLiteral("地址不是 https"))));
    } else {
        m_opener.open(url);
    }
    // Reached after each of the three outcomes, so the row never stays busy.
    setOpening(false);
}

void BillingPortalController::setOpening(bool opening)
{
    if (m_isOpeningBilling != opening) {
        m_isOpeningBilling = opening;
        emit isOpeningBillingChanged();
    }
}

void BillingPortalController::setBillingError(const QString &error)
{
    if (m_billingError != error) {
        m_billingError = error;
        emit billingErrorChanged();
    }
}
