#pragma once

#include "App/AppLanguage.h"

#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class AppState;
class MockAPIClient;
class QQuickItem;
class QQuickWindow;

// What a scene's setup gets: the loaded root (its `language` property already set), the window it is
// shown in, and the language being rendered.
struct SceneContext
{
    QQuickItem *root = nullptr;
    QQuickWindow *window = nullptr;
    AppLanguage language = AppLanguage::english;
    // For scenes that read the application state: a fresh one for each picture, in that language, over
    // the simulated service; null for the others.
    AppState *appState = nullptr;
    MockAPIClient *api = nullptr;
};

// One picture: a QML file (from scenes/, served as qrc:/screenshots/scenes/<file>), the window size,
// and an optional setup run after loading and again after the window is shown (`shown` tells which),
// for values only C++ can make and for pointer moves.
struct Scene
{
    QString name;
    QString qmlFile;
    QSize size;
    std::function<void(const SceneContext &, bool shown)> setup;
    // Screens that read AppState get a fresh application state for each picture.
    bool readsAppState = false;
};

namespace SceneRegistry {

void add(Scene scene);
// In registration order within a file; files in link order. Names are unique.
const std::vector<Scene> &all();

} // namespace SceneRegistry

// Registers a scene at start-up: `static const SceneRegistration scene{{...}};` in a scenes/*.cpp file.
struct SceneRegistration
{
    explicit SceneRegistration(Scene scene) { SceneRegistry::add(std::move(scene)); }
};
