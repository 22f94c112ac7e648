#pragma once

#include "UI/Diagnostics/DiagnosticsInput.h"
#include "UI/Shared/LabeledValue.h"

#include <QList>
#include <QString>

// The diagnostics report (a plain text for support) and the same facts as the diagnostics screen's rows.
namespace DiagnosticsReport {

// How many of the newest log lines the report carries.
inline constexpr int logLimit = 200;

// The report: fixed lines joined by line feeds, no line feed after the last one. Headings and keys are
// English in both languages; the title, the time label and the values with labels of their own follow
// the language.
QString build(const DiagnosticsInput &input);

// "not loaded", "loaded · idle" and so on.
QString tunnelStatusLabel(TunnelStatus status, AppLanguage language);

// One section of the diagnostics screen.
struct Section
{
    QString title;
    QList<LabeledValue> rows;

    bool operator==(const Section &) const = default;
};
// The screen's three sections: app, engine and state.
QList<Section> sections(const DiagnosticsInput &input);
// The sections as QML reads them: maps with "title" and "rows" (see toVariantList of LabeledValue).
QVariantList toVariantList(const QList<Section> &sections);

// The note under the screen's rows.
QString redactionNote(AppLanguage language);

} // namespace DiagnosticsReport
