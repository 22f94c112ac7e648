#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// One label-and-value row of a screen section.
struct LabeledValue
{
    QString label;
    QString value;

    bool operator==(const LabeledValue &) const = default;
};

// The rows as QML reads them: a list of maps with the keys "label" and "value".
QVariantList toVariantList(const QList<LabeledValue> &rows);
