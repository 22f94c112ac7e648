#pragma once

#include <QString>

// Text from outside the program (a service, an address lookup, the engine) made fit to show a person.
namespace OutsideText {

// What a service message may contribute to an error text, in UTF-16 units.
inline constexpr qsizetype messageLimit = 300;

// Without the bidirectional controls (embeddings, overrides, isolates and marks) that would reorder it
// and the text around it.
QString withoutBidiControls(const QString &text);
// At most limit UTF-16 units: cut between two code points and ended with "…" when it was longer.
QString shortened(const QString &text, qsizetype limit);
// A service message as an error text embeds it: without bidirectional controls, within messageLimit.
QString message(const QString &text);

} // namespace OutsideText
