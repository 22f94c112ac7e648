#pragma once

#include "UI/Shell/SetupCards.h"
#include "UI/Shell/ShellTexts.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppState;
class ApplicationShell;

// The buttons and texts of the cards the root view lays over the window (first run, tunnel approval,
// quit, upgrade required, storage warning). Made inside each card; it takes the current application state
// when made and the process-wide shell when a button needs it.
class ApplicationCards : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The cards' fixed texts in the interface language in force.
    Q_PROPERTY(ShellTexts texts READ texts NOTIFY textsChanged)

public:
    explicit ApplicationCards(QObject *parent = nullptr);
    // shell: nullptr for the process-wide one.
    ApplicationCards(AppState *state, ApplicationShell *shell, QObject *parent = nullptr);

    ShellTexts texts() const;

    // language: a raw value, as AppState.language gives it.
    Q_INVOKABLE static FirstRunOnboardingContent onboardingContent(const QString &language);
    Q_INVOKABLE static SystemExtensionApprovalContent approvalContent(const QString &language);

    // First run. Each marks the setup as seen first, which takes the card away for good.
    Q_INVOKABLE void startSetup();
    Q_INVOKABLE void chooseServer();
    Q_INVOKABLE void skipSetup();

    // Tunnel approval: the card stays open, so the user can come back and retry.
    Q_INVOKABLE void openSystemExtensionSettings();

    // Quit confirmation, answering the held quit.
    Q_INVOKABLE void disconnectAndQuit();
    Q_INVOKABLE void keepRunningInBackground();
    Q_INVOKABLE void cancelQuit();

    // Upgrade required. The card stays after either.
    Q_INVOKABLE void downloadLatest();
    Q_INVOKABLE void quit();

signals:
    void textsChanged();

private:
    ApplicationShell &shell() const;
    void declineQuit();

    QPointer<AppState> m_state;
    ApplicationShell *m_shell = nullptr;
};
