/*
 * Serves the build-time information dictionary, with a test override that replaces it wholesale.
 * value() first checks the override state under overrideMutex, and only when no override is set
 * does it read the map from built(), which is built once on first use. string() narrows value() to
 * text, and setOverride() and reset() switch the override on and off.
 */
#include "Platform/InfoDictionary.h"

#include "InfoDictionaryValues.h"

#include <QMutex>

namespace {
QMutex overrideMutex;
// Kept apart from overrideDictionary: an override that holds nullopt stands for a bundle without a
// dictionary, so every key gives an invalid QVariant.
bool overridden = false;
std::optional<QVariantMap> overrideDictionary;
} // namespace

QVariantMap InfoDictionary::built()
{
    return {
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral(QV_INFO_BUNDLE_IDENTIFIER)},
        {QStringLiteral("CFBundleExecutable"), QStringLiteral(QV_INFO_BUNDLE_EXECUTABLE)},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral(QV_INFO_SHORT_VERSION)},
        {QStringLiteral("CFBundleVersion"), QStringLiteral(QV_INFO_BUNDLE_VERSION)},
        {QStringLiteral("QVAPIBaseURL"), QStringLiteral(QV_INFO_API_BASE_URL)},
        {QStringLiteral("QVWebsiteURL"), QStringLiteral(QV_INFO_WEBSITE_URL)},
        {QStringLiteral("QVPublicIPURL"), QStringLiteral(QV_INFO_PUBLIC_IP_URL)},
        {QStringLiteral("QVGeolocationURL"), QStringLiteral(QV_INFO_GEOLOCATION_URL)},
    };
}

QVariant InfoDictionary::value(const QString &key)
{
    QMutexLocker lock(&overrideMutex);
    if (overridden) {
        return overrideDictionary ? overrideDictionary->value(key) : QVariant();
    }
    // The lock is released before the function-local static is touched; the language already makes
    // its one-time initialization thread-safe, so the mutex only covers the override state.
    lock.unlock();
    static const QVariantMap dictionary = built();
    return dictionary.value(key);
}

std::optional<QString> InfoDictionary::string(const QString &key)
{
    const QVariant v = value(key);
    // Only a stored QString counts; any other type under the key gives nullopt rather than a
    // conversion.
    if (v.metaType().id() != QMetaType::QString) {
        return std::nullopt;
    }
    return v.toString();
}

void InfoDictionary::setOverride(std::optional<QVariantMap> dictionary)
{
    QMutexLocker lock(&overrideMutex);
    overridden = true;
    overrideDictionary = std::move(dictionary);
}

void InfoDictionary::reset()
{
    QMutexLocker lock(&overrideMutex);
    overridden = false;
    overrideDictionary.reset();
}
