#pragma once

#include "App/AppLanguage.h"
#include "App/ProtocolMode.h"
#include "UI/Shared/LabeledValue.h"
#include "UI/Shared/SubscriptionFacts.h"

#include <QList>
#include <QString>

#include <optional>

// What the settings screen derives from the settings and the application state.
namespace SettingsPresenter {

// The language option a stored "appLanguage" selects: english and chinese as they are, every other
// value (unknown ones included) system. Not resolved: the chooser shows the system option.
AppLanguage languageSelection(const QString &storedRaw);
// The protocol option a stored "protocolMode" selects: auto for every unknown value.
ProtocolMode protocolSelection(const QString &storedRaw);

// The billing tab's plan rows: plan, status and renewal date, or one "loading…" row while no
// subscription is loaded.
QList<LabeledValue> planRows(const std::optional<SubscriptionFacts> &subscription, AppLanguage language);
// The value of the "signed in as" row.
QString signedInEmail(const QString &email);
// The host's name, or this computer's name in the language when the host reports none.
QString deviceName(const QString &hostName, AppLanguage language);

// Row titles and icons that follow the screen's state.
QString resetRowTitle(bool resetConfirm, AppLanguage language);
QString logoutRowTitle(bool logoutConfirm, AppLanguage language);
QString billingRowTitle(bool isOpeningBilling, AppLanguage language);
QString billingRowIcon(bool isOpeningBilling);

// The texts of the screen that name the operating system or the machine.
QString languageSectionSubtitle(AppLanguage language);
QString launchAtLoginSubtitle(AppLanguage language);
// In its place when the desktop cannot start the program from where it is.
QString launchAtLoginRefusedSubtitle(AppLanguage language);
QString clearSavedLoginSubtitle(AppLanguage language);

} // namespace SettingsPresenter
