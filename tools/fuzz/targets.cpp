// libFuzzer entry points for the parsers that take input from outside. Built and run by run-fuzzers; one
// binary per target, chosen with QV_FUZZ_TARGET.

#include "Core/API/APIModels.h"
#include "Core/Config/ConfigNormalizer.h"
#include "Core/Config/ConfigValidationError.h"
#include "Core/Config/ConfigValidator.h"
#include "Core/Config/JsonParseError.h"
#include "Core/Security/SecretRedactor.h"
#include "Core/Utilities/DateFormat.h"
#include "Core/Utilities/Json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// What strict parsing accepts, Qt must read into a document that it writes back as strict JSON again.
void fuzzJson(const QByteArray &bytes)
{
    const QJsonDocument document = Json::parseDocument(bytes);
    if (!document.isNull() && Json::parseDocument(document.toJson()).isNull()) {
        std::abort();
    }
    Json::parseValue(bytes);
    SecretRedactor::redactJSON(bytes);
}

void fuzzDate(const QByteArray &bytes)
{
    const auto parsed = parseRfc3339(QString::fromUtf8(bytes));
    // Every accepted date lies within the years the service may send, give or take an offset.
    using namespace std::chrono;
    if (parsed && (*parsed < sys_days(year(-1) / 12 / 31) || *parsed > sys_days(year(10000) / 1 / 2))) {
        std::abort();
    }
}

void fuzzConfig(const QByteArray &bytes)
{
    try {
        // Migration settles within two passes: once DNS rules were converted, the next pass may still infer
        // the local resolver; after that, migrating changes nothing.
        const QByteArray migrated = ConfigNormalizer().normalize(ConfigNormalizer().normalize(bytes));
        if (ConfigNormalizer().normalize(migrated) != migrated) {
            std::abort();
        }
        ConfigValidator().validate(migrated);
    } catch (const JsonParseError &) {
    } catch (const ConfigValidationError &) {
    }
}

void fuzzRedact(const QByteArray &bytes)
{
    // Raw UTF-16, lone surrogates included.
    const QString text(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
    const QString redacted = SecretRedactor::redactString(text);
    if (redacted.contains(QStringLiteral("Bearer abc"), Qt::CaseInsensitive)) {
        std::abort();
    }
    // A secret member's value is hidden whatever text surrounds the member.
    QString value = text;
    value.remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
    const QString secret = QStringLiteral("QVSECRET") + value;
    const QString member = QStringLiteral("{\"refresh_token\":\"") + secret + QStringLiteral("\"}");
    if (SecretRedactor::redactString(text + member + text).contains(secret)) {
        std::abort();
    }
}

template <typename T>
void decode(const QJsonObject &object)
{
    try {
        T::fromJson(object);
    } catch (const Json::JsonError &) {
    }
}

void fuzzModels(const QByteArray &bytes)
{
    const auto object = Json::parseObject(bytes);
    if (!object) {
        return;
    }
    decode<AuthResponse>(*object);
    decode<SubscriptionStatus>(*object);
    decode<VPNConfigResponse>(*object);
    decode<ServerListResponse>(*object);
    decode<ReferralStatus>(*object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    QV_FUZZ_TARGET(bytes);
    return 0;
}
