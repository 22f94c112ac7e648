/*
 * Runs the fake tunnel provider as a command. It reads the bus, engine port, step length and
 * activation answer from the options. It then connects to the chosen bus, exports the provider's
 * slots and signals at the provider object path and claims the service name. Finally it serves
 * until the process ends. Each failure to connect, register or claim prints a reason to the
 * standard error and exits with 1.
 */
#include "FakeTunnelProvider.h"

#include "Platform/LinuxTunnelProviderBus.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake-tunnel-provider"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the tunnel provider's bus interface and a fake engine API, for development."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("bus"),
                      QStringLiteral("\"session\" (default), \"system\" or a bus address."),
                      QStringLiteral("bus"), QStringLiteral("session")});
    parser.addOption({QStringLiteral("engine-port"),
                      QStringLiteral("Port of the fake engine API (default 9095)."), QStringLiteral("port"),
                      QString::number(FakeEngineAPI::defaultPort)});
    parser.addOption({QStringLiteral("step-ms"),
                      QStringLiteral("Milliseconds between status steps (default 300)."),
                      QStringLiteral("ms"), QStringLiteral("300")});
    parser.addOption({QStringLiteral("activation"),
                      QStringLiteral("completed (default), completesAfterRestart, approvalRequired or fail."),
                      QStringLiteral("answer"), QStringLiteral("completed")});
    parser.process(app);

    const QString busChoice = parser.value(QStringLiteral("bus"));
    // Anything other than "session" or "system" is taken as a bus address and connected under the
    // name "provider-bus".
    QDBusConnection bus = busChoice == QLatin1String("session") ? QDBusConnection::sessionBus()
                          : busChoice == QLatin1String("system")
                              ? QDBusConnection::systemBus()
                              : QDBusConnection::connectToBus(busChoice, QStringLiteral("provider-bus"));
    QTextStream err(stderr);
    if (!bus.isConnected()) {
        err << "fake-tunnel-provider: cannot connect to the " << busChoice << " bus" << Qt::endl;
        return 1;
    }

    FakeTunnelProvider::Options options;
    // Values are read as given: toInt turns text that is not a number into 0.
    options.enginePort = parser.value(QStringLiteral("engine-port")).toInt();
    options.stepMilliseconds = parser.value(QStringLiteral("step-ms")).toInt();
    options.activation = parser.value(QStringLiteral("activation"));
    FakeTunnelProvider provider(options);

    if (!bus.registerObject(LinuxTunnelProviderBus::objectPath, &provider,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)) {
        err << "fake-tunnel-provider: cannot register the provider object" << Qt::endl;
        return 1;
    }
    // Fails when another connection already owns the name. The object is registered first, so it
    // is in place once the name is owned.
    if (!bus.registerService(LinuxTunnelProviderBus::serviceName)) {
        err << "fake-tunnel-provider: the name " << LinuxTunnelProviderBus::serviceName << " is taken"
            << Qt::endl;
        return 1;
    }
    // The provider lives on main's stack, so it serves for as long as the event loop runs.
    return QCoreApplication::exec();
}
