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

// Whether the log line tells of a rendered frame (any render loop).
bool isFrame(const QByteArray &line);

// Which renderer a program used, gathered from its log lines.
class Renderer
{
public:
    void read(const QByteArray &line);
    // "software", "OpenGL: llvmpipe (LLVM 15.0.6, 256 bits)", ...; "unknown" before any telling line.
    QString text() const;

private:
    QString m_loop;
    QString m_api;
};

} // namespace FrameLog
