#pragma once

#include "Core/Logs/LogStore.h"

#include <string>
#include <vector>

// The lines of a log as "level source message", oldest first: what tests compare.
inline std::vector<std::string> logLines(const LogStore &log)
{
    std::vector<std::string> out;
    const QStringList rows = log.exportText(LogStore::defaultCapacity).split(QLatin1Char('\n'));
    for (const QString &row : rows) {
        if (row.isEmpty()) {
            continue;
        }
        // "<time> [level] [source] message"
        QString rest = row.section(QLatin1Char(' '), 1);
        rest.remove(QLatin1Char('['));
        rest.replace(QStringLiteral("] "), QStringLiteral(" "));
        out.push_back(rest.toStdString());
    }
    return out;
}
