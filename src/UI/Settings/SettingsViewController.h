#pragma once

#include "UI/Settings/BillingPortalController.h"
#include "UI/Settings/SettingsAccountController.h"
#include "UI/Settings/SettingsTexts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppState;

// The settings screen's controller, made inside the screen: the account and billing controllers over the
// current application state, and the texts and choices the screen derives from the state, each of which
// follows the language. The switches write the state's settings directly.
class SettingsViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsAccountController *account READ account CONSTANT)
    Q_PROPERTY(BillingPortalController *billing READ billing CONSTANT)
    // The screen's fixed texts in the current language.
    Q_PROPERTY(SettingsTexts texts READ texts NOTIFY changed)
    // The tab bar's items in its order: maps with "value" (the tab's raw value), "label" and "icon".
    Q_PROPERTY(QVariantList tabItems READ tabItems NOTIFY changed)
    // The radio options, maps with "value" (the raw value), "title" and "subtitle".
    Q_PROPERTY(QVariantList languageOptions READ languageOptions NOTIFY changed)
    Q_PROPERTY(QString languageSelection READ languageSelection NOTIFY changed)
    Q_PROPERTY(QVariantList protocolOptions READ protocolOptions NOTIFY changed)
    Q_PROPERTY(QString protocolSelection READ protocolSelection NOTIFY changed)
    // The billing tab's plan rows: maps with "label" and "value".
    Q_PROPERTY(QVariantList planRows READ planRows NOTIFY changed)
    // Empty while no e-mail address is known.
    Q_PROPERTY(QString signedInEmail READ signedInEmail NOTIFY changed)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
    Q_PROPERTY(QString languageSectionSubtitle READ languageSectionSubtitle NOTIFY changed)
    Q_PROPERTY(QString launchAtLoginSubtitle READ launchAtLoginSubtitle NOTIFY changed)
    Q_PROPERTY(QString clearSavedLoginSubtitle READ clearSavedLoginSubtitle NOTIFY changed)
    Q_PROPERTY(QString resetRowTitle READ resetRowTitle NOTIFY changed)
    Q_PROPERTY(QString logoutRowTitle READ logoutRowTitle NOTIFY changed)
    Q_PROPERTY(QString billingRowTitle READ billingRowTitle NOTIFY changed)
    Q_PROPERTY(QString billingRowIcon READ billingRowIcon NOTIFY changed)

public:
    explicit SettingsViewController(QObject *parent = nullptr);

    SettingsAccountController *account() { return &m_account; }
    BillingPortalController *billing() { return &m_billing; }

    SettingsTexts texts() const;
    QVariantList tabItems() const;
    QVariantList languageOptions() const;
    QString languageSelection() const;
    QVariantList protocolOptions() const;
    QString protocolSelection() const;
    QVariantList planRows() const;
    QString signedInEmail() const;
    QString deviceName() const;
    QString languageSectionSubtitle() const;
    QString launchAtLoginSubtitle() const;
    QString clearSavedLoginSubtitle() const;
    QString resetRowTitle() const;
    QString logoutRowTitle() const;
    QString billingRowTitle() const;
    QString billingRowIcon() const;

    // Stores the language's raw value, then raises the language revision by one, so that the tray menu
    // and every screen change language together.
    Q_INVOKABLE void chooseLanguage(const QString &raw);
    // Stores the protocol's raw value; the next configuration download sends it.
    Q_INVOKABLE void chooseProtocol(const QString &raw);

signals:
    void changed();

private:
    AppLanguage language() const;

    QPointer<AppState> m_state;
    SettingsAccountController m_account;
    BillingPortalController m_billing;
};
