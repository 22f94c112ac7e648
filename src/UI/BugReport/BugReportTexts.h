#pragma once

#include "App/AppLanguage.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The bug-report sheet's fixed texts, in one interface language.
struct BugReportTexts
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString prompt MEMBER prompt CONSTANT)
    // Put before the context line in the context row.
    Q_PROPERTY(QString attachPrefix MEMBER attachPrefix CONSTANT)
    Q_PROPERTY(QString thankYou MEMBER thankYou CONSTANT)
    Q_PROPERTY(QString cancel MEMBER cancel CONSTANT)
    // The send button's two labels, at rest and while the report is sent.
    Q_PROPERTY(QString send MEMBER send CONSTANT)
    Q_PROPERTY(QString sending MEMBER sending CONSTANT)
    Q_PROPERTY(QString done MEMBER done CONSTANT)

public:
    QString title;
    QString prompt;
    QString attachPrefix;
    QString thankYou;
    QString cancel;
    QString send;
    QString sending;
    QString done;

    static BugReportTexts in(AppLanguage language);
};
