#pragma once

#include <QStringList>

class QQuickWindow;

// What a person would see as broken in the window's current picture, one line per fault (none when it
// holds): two visible texts drawn over each other, a text or a focusable control drawn outside a card
// that holds it or outside the window, and a text cut by a clip that does not scroll. What a scroll area
// hides is not drawn, so it is not a fault; a text under an opaque card drawn above it is hidden too.
QStringList layoutFaults(QQuickWindow *window);
