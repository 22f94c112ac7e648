#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// Removes credentials from text before it reaches the log or the service client's debug output.
// Pure functions, callable from any thread.
namespace SecretRedactor {

// JSON member names whose values are always hidden (compared as SecretMembers::isSecretName does).
const QSet<QString> &secretKeys();

// Free text: every secret the client holds (see HeldSecret) in any escaping, the values of secret-named
// members in any JSON, form, query, header or free-text field within it, bearer and basic credentials, URL
// user information and every UUID. Never passes text it could not process: that gives "REDACTED" alone.
QString redactString(const QString &text);
// A JSON body, pretty-printed with sorted keys, every secret member's value replaced and every held secret
// hidden within its texts. Never fails:
// "<empty>", "<non-json bytes>" or "<unrepresentable>" when the body cannot be shown. A bare scalar
// body is unrepresentable too, so that a raw token sent as a JSON string never reaches a log.
QString redactJSON(const QByteArray &data);

} // namespace SecretRedactor
