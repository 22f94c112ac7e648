#pragma once

#include "App/AppLanguage.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The diagnostics screen's fixed texts, in one interface language.
struct DiagnosticsTexts
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString copyReport MEMBER copyReport CONSTANT)
    // The copy button's text for a moment after a copy.
    Q_PROPERTY(QString copied MEMBER copied CONSTANT)
    Q_PROPERTY(QString exportReport MEMBER exportReport CONSTANT)

public:
    QString copyReport;
    QString copied;
    QString exportReport;

    static DiagnosticsTexts in(AppLanguage language);
};
