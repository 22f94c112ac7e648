#pragma once

#include "App/AppLanguage.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The logs screen's fixed texts, in one interface language.
struct LogsTexts
{
    Q_GADGET
    QML_ANONYMOUS
    // Shown in place of the rows while the log is empty.
    Q_PROPERTY(QString empty MEMBER empty CONSTANT)
    Q_PROPERTY(QString redactionNote MEMBER redactionNote CONSTANT)
    Q_PROPERTY(QString copy MEMBER copy CONSTANT)
    // The copy button's text for a moment after a copy.
    Q_PROPERTY(QString copied MEMBER copied CONSTANT)
    Q_PROPERTY(QString clear MEMBER clear CONSTANT)

public:
    QString empty;
    QString redactionNote;
    QString copy;
    QString copied;
    QString clear;

    static LogsTexts in(AppLanguage language);
};
