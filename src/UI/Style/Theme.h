#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The application's palette and card shadows. The design is light only; nothing here ever changes.
namespace Theme {

// One drop shadow: colour, blur radius and offset, in logical pixels.
struct ShadowStyle
{
    Q_GADGET
    QML_VALUE_TYPE(shadowStyle)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)
    Q_PROPERTY(double x MEMBER x CONSTANT)
    Q_PROPERTY(double y MEMBER y CONSTANT)

public:
    QColor color;
    double radius = 0;
    double x = 0;
    double y = 0;

    bool operator==(const ShadowStyle &) const = default;
};

// The thirteen palette members; each component is exactly n/255.
namespace Color {
const QColor &bg();
const QColor &card();
const QColor &ink();
const QColor &muted();
const QColor &muted2();
const QColor &muted3();
const QColor &muted4();
const QColor &line();
const QColor &lineSoft();
const QColor &torrelLeft();
const QColor &green();
const QColor &greenDark();
const QColor &red();
const QColor &focusRing();
} // namespace Color

// Applied together, cardEdge first and card over it: the tight edge under the content, the soft one around.
namespace Shadow {
const ShadowStyle &card();
const ShadowStyle &cardEdge();
} // namespace Shadow

// Not a palette member: the middling state of log levels, server health and ping.
const QColor &amber();

// The platform colours some screens use beside the palette.
namespace System {
const QColor &green();
const QColor &red();
const QColor &orange();
const QColor &label();
const QColor &secondaryLabel();
const QColor &tertiaryLabel();
} // namespace System

} // namespace Theme
