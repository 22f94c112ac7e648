/*
 * Gives each switch size its metrics in pixels. The corner radius is half the track height, e.g.
 * small 22 / 2 = 11.
 */
#include "UI/Components/SwitchMetrics.h"

SwitchMetrics SwitchMetrics::of(Size size)
{
    switch (size) {
    case Size::small:
        return {36, 22, 11, 18};
    case Size::regular:
        break;
    }
    return {44, 26, 13, 22};
}

SwitchMetrics SwitchMetrics::named(const QString &size)
{
    return of(size == QLatin1String("small") ? Size::small : Size::regular);
}
