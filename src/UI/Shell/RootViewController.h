#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppState;

// The root view's own rules: which of its pop-ups show, how they close, and the start-up work. Made
// inside the root view over the current application state; everything else the view shows it reads
// from the state itself.
class RootViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The tunnel-approval card was asked for by a connect that ended waiting for that approval.
    Q_PROPERTY(bool showSystemExtensionApproval READ showSystemExtensionApproval NOTIFY
                   showSystemExtensionApprovalChanged)
    // Signed in and the first-run card not yet used.
    Q_PROPERTY(bool showsOnboarding READ showsOnboarding NOTIFY showsOnboardingChanged)
    Q_PROPERTY(bool showsSettings READ showsSettings NOTIFY showsSettingsChanged)

public:
    explicit RootViewController(QObject *parent = nullptr);
    explicit RootViewController(AppState *state, QObject *parent = nullptr);

    bool showSystemExtensionApproval() const { return m_showSystemExtensionApproval; }
    bool showsOnboarding() const;
    bool showsSettings() const;

    // Each time the view appears: the login item is brought in line with the setting, then the launch's
    // connect on launch starts (the first time only).
    Q_INVOKABLE void startUp();
    // The settings card's close, scrim click included: only while settings is still the open pop-up, so a
    // late close never hides one opened in the meantime.
    Q_INVOKABLE void closeSettings();
    Q_INVOKABLE void closeSystemExtensionApproval();
    // Closes the approval card before connecting again; a second refusal brings it back.
    Q_INVOKABLE void retrySystemExtensionApproval();

signals:
    void showSystemExtensionApprovalChanged();
    void showsOnboardingChanged();
    void showsSettingsChanged();

private:
    void setShowSystemExtensionApproval(bool value);
    void onConnectionStateChanged();

    QPointer<AppState> m_state;
    bool m_showSystemExtensionApproval = false;
};
