#include "UI/Diagnostics/DiagnosticsController.h"

#include "UI/Diagnostics/DiagnosticsExport.h"
#include "UI/Diagnostics/DiagnosticsReport.h"
#include "UI/Shared/FailureLine.h"

#include <memory>
#include <optional>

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

AppLanguage DiagnosticsController::currentLanguage() const
{
    // The facts that just failed to be read may fail again: the message still shows, in the system's.
    try {
        return input().language;
    } catch (...) {
        return AppLanguage::system;
    }
}

void DiagnosticsController::copyReport()
{
    m_clipboard.setText(DiagnosticsReport::build(input()));
    m_copied.confirm();
}

void DiagnosticsController::exportReport()
{
    // Shared by the two steps of the answer: the report's facts are read just before the write, which
    // runs no event loop, so the result line speaks their language.
    auto facts = std::make_shared<std::optional<DiagnosticsInput>>();
    const auto report = [this, facts] {
        *facts = input();
        return DiagnosticsReport::build(**facts);
    };
    const auto done = [this, facts](const DiagnosticsExport::Outcome &outcome) {
        // The language of the moment the export ends, as every other text.
        const AppLanguage language = *facts ? (*facts)->language : currentLanguage();
        switch (outcome.kind) {
        case DiagnosticsExport::Outcome::Kind::cancelled:
            return;
        case DiagnosticsExport::Outcome::Kind::written:
            setExportMessage(
                AppLanguages::text(language, QStringLiteral("exported."), QStringLiteral("已导出。")));
            return;
        case DiagnosticsExport::Outcome::Kind::failed:
            setExportMessage(failureLine(language, QStringLiteral("export failed: "),
                                         QStringLiteral("导出失败："), outcome.error));
            return;
        }
    };
    DiagnosticsExport::run(m_saveDialog, *this, m_clock, report, done);
}

void DiagnosticsController::setExportMessage(const QString &message)
{
    if (m_exportMessage != message) {
        m_exportMessage = message;
        emit exportMessageChanged();
    }
}
