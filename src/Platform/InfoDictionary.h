#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The application's information dictionary: build-time values written by CMake at configure time.
// Keys: "CFBundleIdentifier", "CFBundleExecutable", "CFBundleShortVersionString", "CFBundleVersion",
// "QVAPIBaseURL", "QVWebsiteURL", "QVPublicIPURL", "QVGeolocationURL".
class InfoDictionary
{
public:
    // The value under key; an invalid QVariant when absent (or when the dictionary is absent).
    static QVariant value(const QString &key);
    // The value when it exists and is text.
    static std::optional<QString> string(const QString &key);
    static QVariantMap built();
    // Replaces the dictionary (tests); nullopt stands for a bundle without one. reset() restores it.
    static void setOverride(std::optional<QVariantMap> dictionary);
    static void reset();
};
