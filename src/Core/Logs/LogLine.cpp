/*
 * Creates log lines stamped on a given clock and maps their source and level enums to and from
 * fixed wire strings. The reverse lookups search allSources and allLevels through the forward
 * mapping, so a string maps back only if some enumerator produces it exactly.
 */
#include "Core/Logs/LogLine.h"

#include "Core/Utilities/RawValue.h"

LogLine LogLine::make(Source source, Level level, const QString &message, const Clock &clock)
{
    return LogLine{QUuid::createUuid(), clock.wallNow(), source, level, message};
}

QString LogLine::rawValue(Source source)
{
    switch (source) {
    case Source::app:
        return QStringLiteral("app");
    case Source::singBox:
        return QStringLiteral("sing-box");
    case Source::helper:
        return QStringLiteral("helper");
    case Source::system:
        return QStringLiteral("system");
    }
    // Reached only for a value outside the enumerators, such as an integer cast to Source; it
    // gives an empty string.
    return {};
}

QString LogLine::rawValue(Level level)
{
    switch (level) {
    case Level::debug:
        return QStringLiteral("debug");
    case Level::info:
        return QStringLiteral("info");
    case Level::warn:
        return QStringLiteral("warn");
    case Level::error:
        return QStringLiteral("error");
    }
    return {};
}

std::optional<LogLine::Source> LogLine::sourceFromRawValue(const QString &raw)
{
    return caseForRawValue(allSources, raw, [](Source source) { return rawValue(source); });
}

std::optional<LogLine::Level> LogLine::levelFromRawValue(const QString &raw)
{
    return caseForRawValue(allLevels, raw, [](Level level) { return rawValue(level); });
}
