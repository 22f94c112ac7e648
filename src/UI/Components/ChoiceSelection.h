#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Which row of a radio group or tab bar is chosen: the first whose value equals the selection, or -1
// when none does (then no row shows as chosen).
namespace ChoiceSelection {

int selectedIndex(const QVariantList &values, const QVariant &selection);

} // namespace ChoiceSelection

class ChoiceSelectionSingleton : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ChoiceSelection)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static int selectedIndex(const QVariantList &values, const QVariant &selection)
    {
        return ChoiceSelection::selectedIndex(values, selection);
    }
};
