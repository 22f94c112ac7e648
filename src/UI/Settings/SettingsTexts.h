/*
 * Declares a value type that carries the settings card's fixed strings to QML. Q_GADGET and one
 * MEMBER CONSTANT property per field let QML read each string by name without the struct being a
 * QObject. A language change reaches QML as a whole new value, not as per-field change signals.
 * SettingsTexts::in fills every field.
 */
#pragma once

#include "App/AppLanguage.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The settings card's fixed texts, in one interface language: the card's title, the sections' titles and
// explanations, and the rows whose wording does not depend on the state.
struct SettingsTexts
{
    // Gives the struct a meta-object without QObject, so it can be copied into a property by
    // value; QML_ANONYMOUS registers it for QML without a type name.
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString language MEMBER language CONSTANT)
    Q_PROPERTY(QString startup MEMBER startup CONSTANT)
    Q_PROPERTY(QString launchAtLogin MEMBER launchAtLogin CONSTANT)
    Q_PROPERTY(QString autoConnect MEMBER autoConnect CONSTANT)
    Q_PROPERTY(QString autoConnectSubtitle MEMBER autoConnectSubtitle CONSTANT)
    Q_PROPERTY(QString network MEMBER network CONSTANT)
    Q_PROPERTY(QString autoReconnect MEMBER autoReconnect CONSTANT)
    Q_PROPERTY(QString autoReconnectSubtitle MEMBER autoReconnectSubtitle CONSTANT)
    Q_PROPERTY(QString killSwitch MEMBER killSwitch CONSTANT)
    Q_PROPERTY(QString killSwitchSubtitle MEMBER killSwitchSubtitle CONSTANT)
    Q_PROPERTY(QString logs MEMBER logs CONSTANT)
    Q_PROPERTY(QString logsSubtitle MEMBER logsSubtitle CONSTANT)
    Q_PROPERTY(QString detailedLogs MEMBER detailedLogs CONSTANT)
    Q_PROPERTY(QString help MEMBER help CONSTANT)
    Q_PROPERTY(QString helpSubtitle MEMBER helpSubtitle CONSTANT)
    Q_PROPERTY(QString reportBug MEMBER reportBug CONSTANT)
    Q_PROPERTY(QString protocol MEMBER protocol CONSTANT)
    Q_PROPERTY(QString protocolSubtitle MEMBER protocolSubtitle CONSTANT)
    Q_PROPERTY(QString plan MEMBER plan CONSTANT)
    Q_PROPERTY(QString billingSubtitle MEMBER billingSubtitle CONSTANT)
    Q_PROPERTY(QString signedInAs MEMBER signedInAs CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString device MEMBER device CONSTANT)
    Q_PROPERTY(QString deviceName MEMBER deviceName CONSTANT)
    Q_PROPERTY(QString resetDeviceSubtitle MEMBER resetDeviceSubtitle CONSTANT)
    Q_PROPERTY(QString exportDiagnostics MEMBER exportDiagnostics CONSTANT)

public:
    // Heading of the whole card; the fields below are grouped by the tab that shows them.
    QString title;
    // General tab.
    QString language;
    QString startup;
    QString launchAtLogin;
    QString autoConnect;
    QString autoConnectSubtitle;
    QString network;
    QString autoReconnect;
    QString autoReconnectSubtitle;
    QString killSwitch;
    QString killSwitchSubtitle;
    QString logs;
    QString logsSubtitle;
    QString detailedLogs;
    QString help;
    QString helpSubtitle;
    QString reportBug;
    // Advanced tab.
    QString protocol;
    QString protocolSubtitle;
    // Billing tab.
    QString plan;
    QString billingSubtitle;
    // Account tab.
    QString signedInAs;
    QString email;
    QString device;
    QString deviceName;
    QString resetDeviceSubtitle;
    QString exportDiagnostics;

    // The only place that fills the fields; a default-constructed value holds empty strings.
    static SettingsTexts in(AppLanguage language);
};
