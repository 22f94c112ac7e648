#pragma once

#include "UI/Components/ControlTexts.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Picks an interface text in QML. The language is an argument, so a binding follows it:
// Localized.text(AppState.language, "sign in", "登录"). System is resolved here.
class LocalizedSingleton : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Localized)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QString text(const QString &language, const QString &english, const QString &chinese)
    {
        return AppLanguages::text(AppLanguages::fromSetting(language), english, chinese);
    }
};
