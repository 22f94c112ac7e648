#pragma once

#include "Core/Concurrency/Clock.h"

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <array>
#include <chrono>
#include <optional>

// One entry of the in-memory log. The message is already redacted by its writer.
struct LogLine
{
    enum class Source { app, singBox, helper, system };
    enum class Level { debug, info, warn, error };

    static constexpr std::array allSources{Source::app, Source::singBox, Source::helper, Source::system};
    static constexpr std::array allLevels{Level::debug, Level::info, Level::warn, Level::error};

    QUuid id;
    // Full clock precision: equality compares it exactly.
    std::chrono::system_clock::time_point timestamp;
    Source source = Source::app;
    Level level = Level::info;
    QString message;

    bool operator==(const LogLine &) const = default;

    // A line with a fresh identifier, made now on the given clock.
    static LogLine make(Source source, Level level, const QString &message,
                        const Clock &clock = Clock::system());

    static QString rawValue(Source source);
    static QString rawValue(Level level);
    // Exact, case-sensitive matches.
    static std::optional<Source> sourceFromRawValue(const QString &raw);
    static std::optional<Level> levelFromRawValue(const QString &raw);
};

Q_DECLARE_METATYPE(LogLine)
