/*
 * Handles the account tab's two-tap rows and the diagnostics export, all writing one message line.
 * The first tap on a row arms it, shows a hint, and starts a clock timer. After disarmDelay the
 * timer disarms the row and removes the hint if the hint is still shown. A second tap while armed
 * acts. A reset deletes the device identity and then starts sign-out; clearing the login only
 * starts sign-out. Sign-out runs as a detached job that holds its own copy of the function. The
 * export hands a report builder and an outcome handler to DiagnosticsExport::run with the save
 * dialog and clock.
 */
#include "UI/Settings/SettingsAccountController.h"

#include "Core/Concurrency/Job.h"
#include "UI/Diagnostics/DiagnosticsExport.h"
#include "UI/Diagnostics/DiagnosticsReport.h"
#include "UI/Shared/FailureLine.h"

#include <QPointer>

SettingsAccountController::SettingsAccountController(QObject *parent)
    : SettingsAccountController({}, Clock::system(), SaveDialog::current(), parent)
{}

SettingsAccountController::SettingsAccountController(Services services, Clock &clock, SaveDialog &saveDialog,
                                                     QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_clock(clock), m_saveDialog(saveDialog)
{}

AppLanguage SettingsAccountController::language() const
{
    return m_services.language ? m_services.language() : AppLanguage::system;
}

void SettingsAccountController::handleResetDevice()
{
    if (!m_resetConfirm) {
        arm(Confirmation::reset);
        return;
    }
    try {
        // Sign-out starts only if reset returned without throwing. If reset throws, the error
        // replaces the hint. Its text differs, so the pending disarm leaves it on screen.
        if (const auto &identity = m_services.identity) {
            identity->reset();
            startSignOut();
        }
    } catch (...) {
        setAccountMessage(failureLine(language(), QStringLiteral("couldn't reset device: "),
                                      QStringLiteral("无法重置设备："), std::current_exception()));
    }
    // After a reset the hint stays until its disarm removes it.
    setConfirm(Confirmation::reset, false);
}

void SettingsAccountController::handleClearSavedLogin()
{
    if (!m_logoutConfirm) {
        arm(Confirmation::logout);
        return;
    }
    // Disarms before signing out, so a third tap arms again instead of signing out twice.
    setConfirm(Confirmation::logout, false);
    startSignOut();
}

void SettingsAccountController::handleExport()
{
    const auto report = [this] {
        // Without a diagnostics provider, the report is built from a default DiagnosticsInput.
        return DiagnosticsReport::build(m_services.diagnostics ? m_services.diagnostics()
                                                               : DiagnosticsInput{});
    };
    const auto done = [this](const DiagnosticsExport::Outcome &outcome) {
        switch (outcome.kind) {
        case DiagnosticsExport::Outcome::Kind::cancelled:
            // A cancelled dialog leaves the current message as it is.
            return;
        case DiagnosticsExport::Outcome::Kind::written:
            setAccountMessage(AppLanguages::text(language(), QStringLiteral("diagnostics exported."),
                                                 QStringLiteral("诊断已导出。")));
            return;
        case DiagnosticsExport::Outcome::Kind::failed:
            setAccountMessage(failureLine(language(), QStringLiteral("couldn't export diagnostics: "),
                                          QStringLiteral("无法导出诊断："), outcome.error));
            return;
        }
    };
    DiagnosticsExport::run(m_saveDialog, *this, m_clock, report, done);
}

void SettingsAccountController::arm(Confirmation which)
{
    // Each row has its own flag, so both can be armed at once. The message line shows the later
    // hint.
    setConfirm(which, true);
    const QString hint =
        which == Confirmation::reset
            ? AppLanguages::text(
                  language(),
                  QStringLiteral("tap reset again within 4 seconds to sign out and create a new "
                                 "device id."),
                  QStringLiteral("请在 4 秒内再次点击重置，以退出登录并创建新的设备 ID。"))
            : AppLanguages::text(
                  language(),
                  QStringLiteral("tap clear saved login again within 4 seconds to disconnect and "
                                 "sign out."),
                  QStringLiteral("请在 4 秒内再次点击清除已保存登录，以断开连接并退出登录。"));
    setAccountMessage(hint);
    // Never cancelled: a disarm left from an earlier arming also ends a later one.
    QPointer<SettingsAccountController> self(this);
    m_clock.singleShot(disarmDelay, [self, which, hint] {
        if (!self) {
            return;
        }
        self->setConfirm(which, false);
        // Texts are compared. Example: arm reset, then arm logout one second later. The reset
        // timer then finds the logout hint, disarms only the reset row, and leaves the message.
        if (self->m_accountMessage == hint) {
            self->setAccountMessage(QString());
        }
    });
}

void SettingsAccountController::setConfirm(Confirmation which, bool on)
{
    // A reference to the chosen flag lets one setter serve both rows.
    bool &flag = which == Confirmation::reset ? m_resetConfirm : m_logoutConfirm;
    if (flag == on) {
        return;
    }
    flag = on;
    if (which == Confirmation::reset) {
        emit resetConfirmChanged();
    } else {
        emit logoutConfirmChanged();
    }
}

void SettingsAccountController::setAccountMessage(const QString &message)
{
    if (m_accountMessage != message) {
        m_accountMessage = message;
        emit accountMessageChanged();
    }
}

void SettingsAccountController::startSignOut()
{
    // An empty signOut is skipped, and the function is copied so the job does not depend on this
    // controller.
    if (auto signOut = m_services.signOut) {
        // Runs to its end even when the screen goes away meanwhile.
        Job<void>::start([signOut](std::stop_token) { return signOut(); });
    }
}
