#pragma once

#include "Core/Logs/LogLine.h"

#include <QColor>

// The colour of a log line's level badge: debug muted, info green, warn amber, error red.
QColor logLevelColor(LogLine::Level level);
