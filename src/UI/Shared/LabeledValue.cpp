/*
 * Turns rows into QML's list of maps, one map per row in the same order; no rows gives an empty
 * list.
 */
#include "UI/Shared/LabeledValue.h"

#include <QVariantMap>

QVariantList toVariantList(const QList<LabeledValue> &rows)
{
    QVariantList list;
    for (const LabeledValue &row : rows) {
        list.append(QVariantMap{{QStringLiteral("label"), row.label}, {QStringLiteral("value"), row.value}});
    }
    return list;
}
