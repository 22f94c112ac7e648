#pragma once

#include "App/AppLanguage.h"
#include "UI/Desktop/UrlOpener.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>

// The billing tab's "manage subscription" row: asks for the billing portal's address, opens it in the
// browser, and shows a failure in the tab's error line. One request at a time.
class BillingPortalController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A request is running; the row shows its busy form and further presses do nothing.
    Q_PROPERTY(bool isOpeningBilling READ isOpeningBilling NOTIFY isOpeningBillingChanged)
    // The error line; empty when there is none.
    Q_PROPERTY(QString billingError READ billingError NOTIFY billingErrorChanged)

public:
    // The portal's address for the current session; throws with a description ready to show.
    using Fetch = std::function<QCoro::Task<QUrl>()>;

    // The desktop's browser; no fetch until setServices().
    explicit BillingPortalController(QObject *parent = nullptr);
    BillingPortalController(Fetch fetch, std::function<AppLanguage()> language, UrlOpener &opener,
                            QObject *parent = nullptr);

    void setServices(Fetch fetch, std::function<AppLanguage()> language);

    bool isOpeningBilling() const { return m_isOpeningBilling; }
    const QString &billingError() const { return m_billingError; }

    Q_INVOKABLE void handleOpenBillingPortal();

signals:
    void isOpeningBillingChanged();
    void billingErrorChanged();

private:
    static QCoro::Task<void> openPortal(QPointer<BillingPortalController> self, Fetch fetch);
    void finish(const QUrl &url, const std::exception_ptr &error);
    AppLanguage language() const;
    void setOpening(bool opening);
    void setBillingError(const QString &error);

    Fetch m_fetch;
    std::function<AppLanguage()> m_language;
    UrlOpener &m_opener;
    bool m_isOpeningBilling = false;
    QString m_billingError;
};
