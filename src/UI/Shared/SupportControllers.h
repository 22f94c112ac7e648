#pragma once

#include "UI/BugReport/BugReportSheetController.h"
#include "UI/Referral/ReferralCardController.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppState;

// Makes the referral card's and the bug-report sheet's controllers over the application state handed to
// the interface engine: its service client, session and device identity, its clock, the process-wide
// clipboard, its web site and its interface language, which the controller follows from then on. Each
// controller is a child of the view that asked for it, so it dies with that view.
class SupportControllers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SupportControllers(QObject *parent = nullptr);

    // Null without an application state.
    Q_INVOKABLE ReferralCardController *referralCard(QObject *view) const;
    Q_INVOKABLE BugReportSheetController *bugReportSheet(QObject *view) const;

    static ReferralCardController *makeReferralCard(AppState &state, QObject *view);
    static BugReportSheetController *makeBugReportSheet(AppState &state, QObject *view);
};
