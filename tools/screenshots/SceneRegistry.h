#pragma once

#include "App/AppLanguage.h"
#include "UI/Shell/InterfaceEngine.h"

#include <QCoreApplication>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class AppState;
class QQuickItem;
class QQuickWindow;
class SceneAppState;

// What a scene's setup gets: the loaded root (its `language` property already set), the window it is
// shown in, the language being rendered, and the application state the scene's screens read as
// AppState (made afresh for each picture, in that language; null when the scene brings its own).
struct SceneContext
{
    QQuickItem *root = nullptr;
    QQuickWindow *window = nullptr;
    AppLanguage language = AppLanguage::english;
    SceneAppState *app = nullptr;
};

// One picture: a QML file (from scenes/, served as qrc:/screenshots/scenes/<file>), the window size,
// and an optional setup run after loading and again after the window is shown (`shown` tells which),
// for values only C++ can make, for the application state and for pointer moves and clicks.
struct Scene
{
    QString name;
    QString qmlFile;
    QSize size;
    std::function<void(const SceneContext &, bool shown)> setup;
    // The application state the screens read, when the scene brings its own; else the picture's fresh
    // one (context.app). Asked before the engine is made, since an engine keeps the first it hands out.
    std::function<AppState *()> state = {};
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

// A state several scenes share: made on first use by `make`, and gone when the application ends, after
// the interface engine has let go of it.
template <typename T, typename Make>
T &sharedSceneState(Make make)
{
    static T *shared = nullptr;
    if (!shared) {
        shared = make();
        qAddPostRoutine([] {
            InterfaceEngine::setAppState(nullptr);
            delete shared;
            shared = nullptr;
        });
    }
    return *shared;
}
