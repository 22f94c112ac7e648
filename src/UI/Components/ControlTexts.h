#pragma once

#include "App/AppLanguage.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The components' own texts. QML hands the language as its raw value ("system", "english", "chinese");
// anything else counts as system.
namespace ControlTexts {

QString spinnerLabel(AppLanguage language);
QString switchValue(bool isOn, AppLanguage language);
QString closeLabel(AppLanguage language);

} // namespace ControlTexts

class ControlTextsSingleton : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ControlTexts)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QString spinnerLabel(const QString &language)
    {
        return ControlTexts::spinnerLabel(AppLanguages::fromSetting(language));
    }
    Q_INVOKABLE static QString switchValue(bool isOn, const QString &language)
    {
        return ControlTexts::switchValue(isOn, AppLanguages::fromSetting(language));
    }
    Q_INVOKABLE static QString closeLabel(const QString &language)
    {
        return ControlTexts::closeLabel(AppLanguages::fromSetting(language));
    }
};
