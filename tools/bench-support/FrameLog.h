#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

// Qt Quick's own frame log, which every render loop writes to the standard error when asked: the benches
// count a program's frames by it and learn which renderer the program chose, without changing how it
// renders.
namespace FrameLog {

// The environment of a program whose frames are counted: the logging rules on, written to the standard
// error.
QProcessEnvironment environment();

// Tells which log lines end a frame that was drawn, in any render loop. Each loop logs a line per pass,
// but the threaded loop also logs a pass that found its window not yet ready and drew nothing, in the
// same words and figures as a quick drawn frame. Only a drawn pass has the renderer log its own line
// first, so a pass counts when that line came since the previous pass.
class DrawnFrames
{
public:
    // Whether this line ends a drawn frame.
    bool read(const QByteArray &line);

private:
    bool m_rendered = false;
};

// Which renderer a program used, gathered from its log lines.
class Renderer
{
public:
    void read(const QByteArray &line);
    // "software", "OpenGL: llvmpipe (LLVM 15.0.6, 256 bits)", ...; "unknown" before any telling line.
    QString text() const;
    bool isSoftware() const;

private:
    QString m_loop;
    QString m_api;
};

} // namespace FrameLog
