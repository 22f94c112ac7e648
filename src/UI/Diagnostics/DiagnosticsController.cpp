#include "UI/Diagnostics/DiagnosticsController.h"

#include "UI/Diagnostics/DiagnosticsExport.h"
#include "UI/Diagnostics/DiagnosticsReport.h"
#include "UI/FailureLine.h"

DiagnosticsController::DiagnosticsController(QObject *parent)
    : DiagnosticsController({}, Clock::system(), Clipboard::current(), SaveDialog::current(), parent)
{}

DiagnosticsController::DiagnosticsController(InputProvider input, Clock &clock, Clipboard &clipboard,
                                             SaveDialog &saveDialog, QObject *parent)
    : QObject(parent), m_input(std::move(input)), m_clock(clock), m_clipboard(clipboard),
      m_saveDialog(saveDialog), m_copied(clock)
{
    connect(&m_copied, &CopyConfirmation::changed, this, &DiagnosticsController::copiedChanged);
}

DiagnosticsInput DiagnosticsController::input() const
{
    return m_input ? m_input() : DiagnosticsInput{};
}

void DiagnosticsController::copyReport()
{
    m_clipboard.setText(DiagnosticsReport::build(input()));
    m_copied.confirm();
}

void DiagnosticsController::exportReport()
{
    std::optional<DiagnosticsInput> facts;
    const auto outcome = DiagnosticsExport::run(m_saveDialog, m_clock, [this, &facts] {
        facts = input();
        return DiagnosticsReport::build(*facts);
    });
    // The language of the moment the export ends, as every other text. The report's facts were read just
    // before the write, which runs no event loop: their language is that one.
    const auto language = [&] { return facts ? facts->language : input().language; };
    switch (outcome.kind) {
    case DiagnosticsExport::Outcome::Kind::cancelled:
        return;
    case DiagnosticsExport::Outcome::Kind::written:
        setExportMessage(
            AppLanguages::text(language(), QStringLiteral("exported."), QStringLiteral("已导出。")));
        return;
    case DiagnosticsExport::Outcome::Kind::failed:
        setExportMessage(failureLine(language(), QStringLiteral("export failed: "),
                                     QStringLiteral("导出失败："), outcome.error));
        return;
    }
}

void DiagnosticsController::setExportMessage(const QString &message)
{
    if (m_exportMessage != message) {
        m_exportMessage = message;
        emit exportMessageChanged();
    }
}
