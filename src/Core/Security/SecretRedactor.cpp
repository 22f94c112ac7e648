#include "Core/Security/SecretRedactor.h"

#include "Core/Security/HeldSecrets.h"
#include "Core/Security/SecretMembers.h"
#include "Core/Utilities/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

const QString placeholder = QStringLiteral("REDACTED");

// Held values first, while they are whole: the rules by name may cut one where they hide only a part.
QString hideSecretsIn(const QString &text)
{
    return SecretMembers::hideValues(HeldSecrets::hide(text, placeholder));
}

QJsonValue scrub(const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QJsonObject result;
        for (auto it = object.begin(); it != object.end(); ++it) {
            result.insert(it.key(), SecretMembers::isSecretName(it.key()) ? QJsonValue(placeholder)
                                                                          : scrub(it.value()));
        }
        return result;
    }
    if (value.isArray()) {
        QJsonArray result;
        for (const QJsonValue &element : value.toArray()) {
            result.append(scrub(element));
        }
        return result;
    }
    // A text may itself hold JSON or form fields (an echoed request) or a held secret: they are hidden too.
    if (value.isString()) {
        return hideSecretsIn(value.toString());
    }
    return value;
}

// Each surrogate that is not half of a pair becomes U+FFFD.
QString withoutLoneSurrogates(const QString &text)
{
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            result[i] = QChar::ReplacementCharacter;
        }
    }
    return result;
}

} // namespace

namespace SecretRedactor {

const QSet<QString> &secretKeys()
{
    static const QSet<QString> keys{
        QStringLiteral("password"),
        QStringLiteral("secret"),
        QStringLiteral("token"),
        QStringLiteral("access_token"),
        QStringLiteral("refresh_token"),
        QStringLiteral("id_token"),
        QStringLiteral("subscription_key"),
        QStringLiteral("api_key"),
        QStringLiteral("uuid"),
        QStringLiteral("key"),
        QStringLiteral("private_key"),
        QStringLiteral("psk"),
        QStringLiteral("pin"),
        QStringLiteral("authorization"),
    };
    return keys;
}

QString redactString(const QString &text)
{
    // Unicode properties so that \s and \b treat non-ASCII blanks and letters as the log's readers do.
    // One set per thread: the redactor is called from any thread.
    constexpr auto options = QRegularExpression::UseUnicodePropertiesOption;
    // Every character a bearer token may hold ("~", "+", "/" and trailing "=" too), so that no part of one
    // stays behind the placeholder. Scheme names are caseless in HTTP.
    thread_local const QRegularExpression bearer(QStringLiteral(R"((?i:bearer)\s+[A-Za-z0-9._~+/\-]+=*)"),
                                                 options);
    thread_local const QRegularExpression basic(QStringLiteral(R"((?i:basic)\s+[A-Za-z0-9+/=]+)"), options);
    // User information in a URL ("https://user:pw@host"), to the last "@" before the host: a password may
    // hold one. Characters no URL holds raw end the search, so that it never runs across quoted text.
    thread_local const QRegularExpression userInfo(
        QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://)[^\s/?#"\\<>]*@)"), options);
    thread_local const QRegularExpression uuid(
        QStringLiteral(R"(\b[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\b)"),
        options);

    // Never fail open: text that cannot be processed is not passed on.
    if (!bearer.isValid() || !basic.isValid() || !userInfo.isValid() || !uuid.isValid()) {
        return placeholder;
    }
    try {
        // The matcher refuses text with a lone surrogate and then matches nothing at all.
        QString result = hideSecretsIn(withoutLoneSurrogates(text));
        result.replace(bearer, QStringLiteral("Bearer REDACTED"));
        result.replace(basic, QStringLiteral("Basic REDACTED"));
        result.replace(userInfo, QStringLiteral("\\1REDACTED@"));
        result.replace(uuid, placeholder);
        return result;
    } catch (...) {
        return placeholder;
    }
}

QString redactJSON(const QByteArray &data)
{
    if (data.isEmpty()) {
        return QStringLiteral("<empty>");
    }
    const std::optional<QJsonValue> parsed = Json::parseValue(data);
    if (!parsed) {
        return QStringLiteral("<non-json bytes>");
    }
    const QJsonValue scrubbed = scrub(*parsed);
    // Qt keeps object members sorted by key, so the indented form is already key-sorted.
    QByteArray text;
    if (scrubbed.isObject()) {
        text = QJsonDocument(scrubbed.toObject()).toJson(QJsonDocument::Indented);
    } else if (scrubbed.isArray()) {
        text = QJsonDocument(scrubbed.toArray()).toJson(QJsonDocument::Indented);
    } else {
        return QStringLiteral("<unrepresentable>");
    }
    if (text.endsWith('\n')) {
        text.chop(1);
    }
    return QString::fromUtf8(text);
}

} // namespace SecretRedactor
