/*
 * Prepares the environment under which a measured Qt Quick program writes its frame timings and
 * scene graph start-up report to the standard error, then reads that log one line at a time. The
 * caller feeds each line to both readers. DrawnFrames turns the lines into a yes or no per line:
 * is this the end of a pass that really drew. Renderer keeps whatever the latest telling line said
 * about the render loop and the OpenGL renderer, and text() combines the two into one label.
 */
#include "FrameLog.h"

#include <QRegularExpression>

#include <utility>

namespace FrameLog {

QProcessEnvironment environment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("qt.scenegraph.time.renderloop.debug=true;"
                                      "qt.scenegraph.time.renderer.debug=true"));
    // The scene graph's start-up report, which names the OpenGL renderer.
    environment.insert(QStringLiteral("QSG_INFO"), QStringLiteral("1"));
    // Sends the log to the standard error instead of a system log, so a bench reading the
    // program's pipe sees every line.
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    return environment;
}

bool DrawnFrames::read(const QByteArray &line)
{
    // The renderer's own timing line shows that the current pass drew something; it is remembered
    // until that pass's closing line.
    if (line.contains("time in renderer:")) {
        m_rendered = true;
        return false;
    }
    // "Frame rendered with 'software' renderloop ..." or "... syncAndRender: frame rendered in ...".
    if (!line.contains("rame rendered")) {
        return false;
    }
    // Returns the flag and clears it, so only the first closing line after a renderer line counts:
    // renderer, end, end gives true, then false.
    return std::exchange(m_rendered, false);
}

void Renderer::read(const QByteArray &line)
{
    // Each line that names a loop overwrites the last, so the latest telling line wins; lines
    // naming none leave m_loop as it was.
    if (line.contains("'software' renderloop")) {
        m_loop = QStringLiteral("software");
    } else if (line.contains("[render thread")) {
        m_loop = QStringLiteral("threaded");
    } else if (line.contains("[gui thread]")) {
        m_loop = QStringLiteral("basic");
    }
    // Built once. It captures the text between "RENDERER:" and "VERSION:", and trimming drops the
    // spaces around it.
    static const QRegularExpression openGl(QStringLiteral("OpenGL VENDOR: .* RENDERER: (.*) VERSION:"));
    if (const QRegularExpressionMatch match = openGl.match(QString::fromUtf8(line)); match.hasMatch()) {
        m_api = QStringLiteral("OpenGL: ") + match.captured(1).trimmed();
    }
}

bool Renderer::isSoftware() const
{
    return m_loop == QLatin1String("software");
}

QString Renderer::text() const
{
    // The software loop has no graphics API, so its label ignores any m_api.
    if (isSoftware()) {
        return QStringLiteral("Qt Quick software renderer");
    }
    if (m_api.isEmpty()) {
        return m_loop.isEmpty() ? QStringLiteral("unknown") : m_loop + QStringLiteral(" render loop");
    }
    // For example, with m_api "OpenGL: X" and m_loop "threaded" this gives "OpenGL: X, threaded
    // loop"; with no loop known it gives just "OpenGL: X".
    return m_api + (m_loop.isEmpty() ? QString() : QStringLiteral(", ") + m_loop + QStringLiteral(" loop"));
}

} // namespace FrameLog
