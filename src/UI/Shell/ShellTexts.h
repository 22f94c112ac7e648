#pragma once

#include "App/AppLanguage.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The fixed texts of the cards the root view lays over the window, in one interface language. The texts
// that depend on the platform are the setup cards' content.
struct ShellTexts
{
    Q_GADGET
    QML_ANONYMOUS
    // Quit confirmation.
    Q_PROPERTY(QString quitTitle MEMBER quitTitle CONSTANT)
    Q_PROPERTY(QString quitMessage MEMBER quitMessage CONSTANT)
    Q_PROPERTY(QString disconnectAndQuit MEMBER disconnectAndQuit CONSTANT)
    Q_PROPERTY(QString keepRunning MEMBER keepRunning CONSTANT)
    Q_PROPERTY(QString cancelQuit MEMBER cancelQuit CONSTANT)
    // Upgrade required.
    Q_PROPERTY(QString upgradeTitle MEMBER upgradeTitle CONSTANT)
    Q_PROPERTY(QString upgradeMessage MEMBER upgradeMessage CONSTANT)
    Q_PROPERTY(QString downloadLatest MEMBER downloadLatest CONSTANT)
    Q_PROPERTY(QString upgradeQuit MEMBER upgradeQuit CONSTANT)
    // Storage warning.
    Q_PROPERTY(QString storageTitle MEMBER storageTitle CONSTANT)
    Q_PROPERTY(QString storageMessage MEMBER storageMessage CONSTANT)
    Q_PROPERTY(QString storageOkay MEMBER storageOkay CONSTANT)
    // First run.
    Q_PROPERTY(QString startSetup MEMBER startSetup CONSTANT)
    Q_PROPERTY(QString chooseServer MEMBER chooseServer CONSTANT)
    Q_PROPERTY(QString skipSetup MEMBER skipSetup CONSTANT)
    // Tunnel approval.
    Q_PROPERTY(QString openSettings MEMBER openSettings CONSTANT)
    Q_PROPERTY(QString notNow MEMBER notNow CONSTANT)

public:
    QString quitTitle;
    QString quitMessage;
    QString disconnectAndQuit;
    QString keepRunning;
    QString cancelQuit;
    QString upgradeTitle;
    // %1: the web site's host, where the latest version is.
    QString upgradeMessage;
    QString downloadLatest;
    QString upgradeQuit;
    QString storageTitle;
    QString storageMessage;
    QString storageOkay;
    QString startSetup;
    QString chooseServer;
    QString skipSetup;
    QString openSettings;
    QString notNow;

    static ShellTexts in(AppLanguage language);
};
