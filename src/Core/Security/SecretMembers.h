#pragma once

#include <QString>

// Finds secret-named members in free text (JSON, JSON quoted inside a message at any escape depth, form,
// query and header fields, "name=value" in prose) and hides their values. Pure; any thread.
namespace SecretMembers {

// Whether a member name names a secret: any letter case, "_" and "-" ignored ("refreshToken",
// "REFRESH-TOKEN" and "refresh_token" alike), or its last word does ("newPassword", "secret_key",
// "X-Api-Key"; not "monkey").
bool isSecretName(QStringView name);

// The text with every secret-named member's value replaced by "REDACTED": a quoted value keeps its quotes,
// an object or array value is replaced whole, a bare value to the end of its field, and an authorization's
// credentials after their scheme. A value left open runs to the end.
QString hideValues(const QString &text);

} // namespace SecretMembers
