// quorvane-client: the application's entry. Usage: quorvane-client [--demo]
//   --demo  the simulated service and connection, with every file the client writes in a private
//           temporary folder, so that every screen works with no service at hand.

#include "App/ClientProgram.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The tray item and its menu are widgets.
    QApplication application(argc, argv);
    ClientProgram::prepare();
    const bool demo = application.arguments().contains(QStringLiteral("--demo"));
    auto started = ClientProgram::start(application, {.demo = demo});
    if (const ClientProgram::ExitCode *code = std::get_if<ClientProgram::ExitCode>(&started)) {
        return *code;
    }
    return application.exec();
}
