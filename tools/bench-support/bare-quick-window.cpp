// The benches' yardstick: a bare Qt Quick window of the client's size, started with Qt's defaults (its
// renderer included, unless a bench sets QT_QUICK_BACKEND). With --text it shows one text updated each
// second, as any real window pays for fonts and a glyph cache; without, it is empty.
//
//   bare-quick-window [--text] [width height]     (default 420 560)

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool withText = arguments.removeAll(QStringLiteral("--text")) > 0;
    const QByteArray width = arguments.size() >= 2 ? arguments.at(0).toLatin1() : QByteArrayLiteral("420");
    const QByteArray height = arguments.size() >= 2 ? arguments.at(1).toLatin1() : QByteArrayLiteral("560");

    const QByteArray text = R"(
    Text {
        id: clock
        anchors.centerIn: parent
        font.pixelSize: 24
        text: new Date().toLocaleTimeString()
    }
    Timer {
        interval: 1000
        repeat: true
        running: true
        onTriggered: clock.text = new Date().toLocaleTimeString()
    })";
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { visible: true; title: \"bare window\"; width: " + width +
                    "; height: " + height + (withText ? text : QByteArray()) + "\n}\n");
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    return app.exec();
}
