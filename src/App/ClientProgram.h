#pragma once

#include "App/DemoFolder.h"

#include <QString>

#include <memory>
#include <variant>

class QApplication;
class AppState;

// The running client: its folders, single-instance claim, shell, application state and window, made in
// the order each needs the others and taken down in the reverse order. The program's entry makes one and
// runs the event loop; the idle benchmark makes one too, so that it measures the same client.
class ClientProgram
{
public:
    struct Options
    {
        // The simulated service and connection, with every file the client writes in a private temporary
        // folder.
        bool demo = false;
        // That folder, made before the application object so that the caches it settles go there too;
        // start() makes it when missing.
        std::unique_ptr<DemoFolder> demoFolder{};
    };

    // What start() gives instead of a program: the process's exit code (0 when another instance was
    // asked to show its window; 1 after a failure, told on the standard error).
    using ExitCode = int;

    // The application's names, the interface's style and renderer, and the rule that closing the window
    // does not quit.
    // Before start().
    static void prepare();
    // Makes the client and shows its window.
    static std::variant<std::unique_ptr<ClientProgram>, ExitCode> start(QApplication &application,
                                                                        Options options);
    ~ClientProgram();

    ClientProgram(const ClientProgram &) = delete;
    ClientProgram &operator=(const ClientProgram &) = delete;

    AppState &state();

private:
    struct Parts;
    explicit ClientProgram(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> m_parts;
};
