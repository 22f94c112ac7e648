#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text when bytes are valid UTF-8; nullopt otherwise.
std::optional<QString> strictUtf8(const QByteArray &bytes);
