// quorvane-client: the application's entry. Usage: quorvane-client [--demo]
//   --demo  the simulated service and connection, with every file the client writes in a private
//           temporary folder, so that every screen works with no service at hand.

#include "App/ClientProgram.h"

#include <QApplication>

#include <algorithm>
#include <cstring>

int main(int argc, char **argv)
{
    const bool demo = std::any_of(argv + 1, argv + argc,
                                  [](const char *argument) { return std::strcmp(argument, "--demo") == 0; });
    // Before the application object: Qt and the graphics driver settle their cache folders while it is made.
    std::unique_ptr<DemoFolder> demoFolder = demo ? DemoFolder::make() : nullptr;
    // The tray item and its menu are widgets.
    QApplication application(argc, argv);
    ClientProgram::prepare();
    auto started = ClientProgram::start(application, {.demo = demo, .demoFolder = std::move(demoFolder)});
    if (const ClientProgram::ExitCode *code = std::get_if<ClientProgram::ExitCode>(&started)) {
        return *code;
    }
    return application.exec();
}
