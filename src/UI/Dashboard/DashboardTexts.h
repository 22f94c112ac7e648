/*
 * Declares the value type that carries the dashboard's fixed texts to QML as read-only properties.
 * DashboardTexts::in fills it for one language, and the controller republishes it only when the
 * new value compares unequal to the one it holds.
 */
#pragma once

#include "App/AppLanguage.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The dashboard's fixed texts, in one interface language: the pop-ups' titles, the sign-out card and the
// server row's caption.
struct DashboardTexts
{
    // QML_ANONYMOUS lets QML read this type as a property value without giving it a name to create
    // it by.
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString logsTitle MEMBER logsTitle CONSTANT)
    Q_PROPERTY(QString diagnosticsTitle MEMBER diagnosticsTitle CONSTANT)
    Q_PROPERTY(QString serversTitle MEMBER serversTitle CONSTANT)
    Q_PROPERTY(QString signOutTitle MEMBER signOutTitle CONSTANT)
    Q_PROPERTY(QString signOutMessage MEMBER signOutMessage CONSTANT)
    Q_PROPERTY(QString signOutCancel MEMBER signOutCancel CONSTANT)
    Q_PROPERTY(QString signOutConfirm MEMBER signOutConfirm CONSTANT)
    Q_PROPERTY(QString serverCaption MEMBER serverCaption CONSTANT)

public:
    QString logsTitle;
    QString diagnosticsTitle;
    QString serversTitle;
    QString signOutTitle;
    QString signOutMessage;
    QString signOutCancel;
    QString signOutConfirm;
    QString serverCaption;

    static DashboardTexts in(AppLanguage language);

    // Defaulted equality compares all eight strings, which lets the controller skip a rebuild that
    // leaves the language unchanged.
    bool operator==(const DashboardTexts &) const = default;
};
