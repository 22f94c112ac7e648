#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The switch's two sizes. The knob sits 2 px inside the track on every side.
struct SwitchMetrics
{
    Q_GADGET
    QML_VALUE_TYPE(switchMetrics)
    Q_PROPERTY(double trackWidth MEMBER trackWidth CONSTANT)
    Q_PROPERTY(double trackHeight MEMBER trackHeight CONSTANT)
    Q_PROPERTY(double cornerRadius MEMBER cornerRadius CONSTANT)
    Q_PROPERTY(double knobDiameter MEMBER knobDiameter CONSTANT)

public:
    enum class Size { regular, small };

    double trackWidth = 0;
    double trackHeight = 0;
    double cornerRadius = 0;
    double knobDiameter = 0;

    static SwitchMetrics of(Size size);
    // "small" gives the small size, anything else the regular one.
    static SwitchMetrics named(const QString &size);

    bool operator==(const SwitchMetrics &) const = default;
};

class SwitchMetricsSingleton : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SwitchSizes)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static SwitchMetrics metrics(const QString &size) { return SwitchMetrics::named(size); }
};
