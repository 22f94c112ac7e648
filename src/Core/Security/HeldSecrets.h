#pragma once

#include <QString>

// A secret the client holds at this moment (a token of the session, the password while a sign-in runs, the
// engine secret, the device identifier). While an object holds a value, the redactor hides that value in
// every line, whatever surrounds it and however it was escaped: names cannot catch a service that echoes
// a secret in free text. Not copyable, so that each value is released exactly once. Thread-safe.
class HeldSecret
{
public:
    // Shorter values are never held: they would wipe ordinary words from the log.
    static constexpr qsizetype minimumLength = 4;

    HeldSecret() = default;
    explicit HeldSecret(const QString &value);
    ~HeldSecret();
    HeldSecret(const HeldSecret &) = delete;
    HeldSecret &operator=(const HeldSecret &) = delete;

    // Holds value in place of the one held before; a value shorter than minimumLength holds nothing.
    void hold(const QString &value);
    void release();
};

namespace HeldSecrets {

// The text with every value held anywhere in the process replaced by placeholder: as it is, percent-encoded
// (hex digits in any letter case, a space also as "+") and JSON-escaped (at any quoting depth, "\u" forms
// included). One pass over the text for all values together.
QString hide(const QString &text, const QString &placeholder);

} // namespace HeldSecrets
