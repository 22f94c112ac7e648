// The start-up bench's baseline: the least a Qt Quick client does before its first frame, one empty
// window of the client's size.
//
//   bare-quick-window [width height]     (default 420 560)

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QByteArray width = arguments.size() > 2 ? arguments.at(1).toLatin1() : QByteArrayLiteral("420");
    const QByteArray height = arguments.size() > 2 ? arguments.at(2).toLatin1() : QByteArrayLiteral("560");

    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { visible: true; width: " + width + "; height: " + height +
                    " }\n");
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    return app.exec();
}
