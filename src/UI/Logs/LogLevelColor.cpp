/*
 * Picks the theme colour for each level; an unlisted value falls back to the muted debug colour.
 */
#include "UI/Logs/LogLevelColor.h"

#include "UI/Style/Theme.h"

QColor logLevelColor(LogLine::Level level)
{
    switch (level) {
    case LogLine::Level::debug:
        return Theme::Color::muted2();
    case LogLine::Level::info:
        return Theme::Color::greenDark();
    case LogLine::Level::warn:
        return Theme::amber();
    case LogLine::Level::error:
        return Theme::Color::red();
    }
    return Theme::Color::muted2();
}
