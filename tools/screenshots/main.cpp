// Renders every registered scene in English and Chinese into <folder>/<scene>-en.png and -zh.png, and
// again in the smallest window, 420 x 560, into <scene>-420x560-en.png and -zh.png. Each picture's
// layout is checked as it is taken; its faults are printed, and the tool then ends with status 1.
// Usage: screenshots <folder> [scene ...]   (no scene names: all of them)

#include "LoopbackGuard.h"
#include "SceneAppState.h"
#include "SceneRegistry.h"

#include "UI/Shell/InterfaceEngine.h"
#include "UI/Style/Motion.h"
#include "support/LayoutCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

struct Rendering
{
    AppLanguage language;
    const char *suffix;
};

constexpr Rendering renderings[] = {{AppLanguage::english, "en"}, {AppLanguage::chinese, "zh"}};

// The window's smallest size, at which every screen must still hold.
constexpr QSize smallest(420, 560);

bool render(const Scene &scene, const Rendering &rendering, const QDir &folder)
{
    // A fresh state for each picture whose scene brings none of its own; the engine is made after it,
    // since an engine keeps the AppState singleton it first handed out.
    std::optional<SceneAppState> app;
    InterfaceEngine::setAppState(scene.state ? scene.state() : &app.emplace(rendering.language).state());
    QQmlEngine engine;
    InterfaceEngine::prepare(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/screenshots/scenes/") + scene.qmlFile));
    std::unique_ptr<QObject> object(component.create());
    auto *root = qobject_cast<QQuickItem *>(object.get());
    if (!root) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(scene.name), qPrintable(component.errorString()));
        return false;
    }
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(scene.size);
    root->setParentItem(window.contentItem());
    root->setSize(scene.size);
    root->setProperty("language", AppLanguages::rawValue(rendering.language));
    const SceneContext context{root, &window, rendering.language, app ? &*app : nullptr};
    if (scene.setup) {
        scene.setup(context, false);
    }
    // A scene whose content waits for a prepared state says whether it got there.
    if (const QVariant ready = root->property("ready"); ready.isValid() && !ready.toBool()) {
        std::fprintf(stderr, "%s: the scene's state was not reached\n", qPrintable(scene.name));
        return false;
    }
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "%s: the window was never shown\n", qPrintable(scene.name));
        return false;
    }
    if (scene.setup) {
        scene.setup(context, true);
    }
    QTest::qWait(50);
    const QImage image = window.grabWindow();
    const QString path =
        folder.filePath(scene.name + QLatin1Char('-') + QLatin1String(rendering.suffix) + ".png");
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "%s: could not write %s\n", qPrintable(scene.name), qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    const QStringList faults = layoutFaults(&window);
    for (const QString &fault : faults) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QFileInfo(path).fileName()), qPrintable(fault));
    }
    return faults.isEmpty();
}

// The scene at its own size and in the smallest window.
std::vector<Scene> sizes(const Scene &scene)
{
    Scene small = scene;
    small.name += QStringLiteral("-%1x%2").arg(smallest.width()).arg(smallest.height());
    small.size = smallest;
    return {scene, small};
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing a scene runs may leave this machine.
    LoopbackGuard::arm();
    // The software scene graph: the same pictures on every machine, GPU or not.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty() || arguments.first().startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: screenshots <folder> [scene ...]\n");
        return 2;
    }
    const QDir folder(arguments.first());
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(arguments.first()));
        return 1;
    }
    const QStringList wanted = arguments.mid(1);

    // The scenes' application states keep their files here, never in the user's folders.
    QTemporaryDir home;
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        qputenv(variable, QFile::encodeName(home.filePath(QString::fromLatin1(variable))));
    }
    Motion::shared()->setInstant(true);
    bool ok = true;
    for (const Scene &scene : SceneRegistry::all()) {
        if (!wanted.isEmpty() && !wanted.contains(scene.name)) {
            continue;
        }
        for (const Scene &sized : sizes(scene)) {
            for (const Rendering &rendering : renderings) {
                ok = render(sized, rendering, folder) && ok;
            }
        }
    }
    if (LoopbackGuard::everRefused()) {
        std::fprintf(stderr, "the scenes tried to reach beyond loopback (see above)\n");
        return 1;
    }
    return ok ? 0 : 1;
}
