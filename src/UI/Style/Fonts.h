#pragma once

#include <QString>
#include <QStringList>

// Inter, embedded with its licence, is the interface's font; Chinese text falls back to the system's
// Noto Sans CJK SC through fontconfig (too large to embed). Sizes are pixel sizes; a weight Inter
// lacks maps to the nearest one it has.
namespace Fonts {

QString family();
// The embedded font files whose family the system does not provide: the system's copies (the same
// fonts, from the packages they were embedded from) are the ones drawn anyway, so registering them
// again only costs start-up time and memory.
QStringList missingFrom(const QStringList &systemFamilies);
// Adds the embedded fonts the system lacks, points Chinese at Noto Sans CJK SC and makes Inter the
// application font. Idempotent; needs a QGuiApplication.
void install();

} // namespace Fonts
