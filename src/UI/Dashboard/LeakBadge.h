#pragma once

#include "App/AppLanguage.h"
#include "Core/Diagnostics/LeakProbeStatus.h"

#include <QColor>
#include <QObject>
#include <QString>

// The row under the status card that tells whether the public address is hidden.
class LeakBadge
{
    Q_GADGET
    Q_PROPERTY(bool visible MEMBER visible)
    Q_PROPERTY(QColor tint MEMBER tint)
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(QColor stroke MEMBER stroke)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool hasDetail MEMBER hasDetail)
    Q_PROPERTY(QString detail MEMBER detail)

public:
    // Hidden while not connected and while no probe has run; a hidden badge takes no space.
    bool visible = false;
    // The dot's colour; fill and stroke are the background and outline derived from it.
    QColor tint{};
    QColor fill{};
    QColor stroke{};
    QString label{};
    bool hasDetail = false;
    QString detail{};

    bool operator==(const LeakBadge &) const = default;
};

LeakBadge leakBadge(const LeakProbeStatus &status, bool connectionIsConnected, AppLanguage language);
