#pragma once

#include "App/AppLanguage.h"
#include "Core/Concurrency/Clock.h"
#include "Core/Device/DeviceIdentityService.h"
#include "UI/Desktop/SaveDialog.h"
#include "UI/Diagnostics/DiagnosticsController.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

// The account tab's actions and their state: the two two-tap confirmations (reset the device
// registration, clear the saved login), the export of the diagnostics report, and the tab's one message
// line, which every one of them writes.
class SettingsAccountController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The reset row is armed: a second tap within 4 s resets.
    Q_PROPERTY(bool resetConfirm READ resetConfirm NOTIFY resetConfirmChanged)
    // The clear-saved-login row is armed: a second tap within 4 s signs out.
    Q_PROPERTY(bool logoutConfirm READ logoutConfirm NOTIFY logoutConfirmChanged)
    // The message line under the tab; empty when there is none.
    Q_PROPERTY(QString accountMessage READ accountMessage NOTIFY accountMessageChanged)

public:
    // An armed row disarms after this long; its hint goes with it unless another message replaced it.
    static constexpr std::chrono::seconds disarmDelay{4};

    struct Services
    {
        // Whose secret-store entry ("device.id") a reset deletes.
        std::shared_ptr<DeviceIdentityService> identity;
        // Signs out with the session refresh cancelled (disconnects an active tunnel first).
        std::function<QCoro::Task<void>()> signOut;
        // The facts of the diagnostics report, read at each export.
        DiagnosticsController::InputProvider diagnostics;
        // The resolved interface language, read whenever a text is picked.
        std::function<AppLanguage()> language;
    };

    // The desktop's save dialog on the real clock; no services until setServices().
    explicit SettingsAccountController(QObject *parent = nullptr);
    SettingsAccountController(Services services, Clock &clock, SaveDialog &saveDialog,
                              QObject *parent = nullptr);

    void setServices(Services services) { m_services = std::move(services); }

    bool resetConfirm() const { return m_resetConfirm; }
    bool logoutConfirm() const { return m_logoutConfirm; }
    const QString &accountMessage() const { return m_accountMessage; }

    // First tap arms; second tap deletes the device identifier and signs out, or shows why it could not.
    Q_INVOKABLE void handleResetDevice();
    // First tap arms; second tap signs out. The device identifier stays.
    Q_INVOKABLE void handleClearSavedLogin();
    // Shows the save dialog and returns; its answer writes the diagnostics report.
    Q_INVOKABLE void handleExport();

signals:
    void resetConfirmChanged();
    void logoutConfirmChanged();
    void accountMessageChanged();

private:
    enum class Confirmation { reset, logout };

    AppLanguage language() const;
    void arm(Confirmation which);
    void setConfirm(Confirmation which, bool on);
    void setAccountMessage(const QString &message);
    void startSignOut();

    Services m_services;
    Clock &m_clock;
    SaveDialog &m_saveDialog;
    bool m_resetConfirm = false;
    bool m_logoutConfirm = false;
    QString m_accountMessage;
};
