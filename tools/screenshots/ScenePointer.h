#pragma once

#include <QString>

struct SceneContext;

// Puts the pointer over the middle of the item with that objectName, as a person resting it there.
// False when the scene has no such item.
bool hoverOver(const SceneContext &context, const QString &objectName);
