#pragma once

#include "UI/Diagnostics/DiagnosticsController.h"
#include "UI/Diagnostics/DiagnosticsTexts.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The diagnostics screen's controller as the screen makes it: the facts of the current application state,
// its clock, and the process-wide clipboard and save dialog. Its rows follow every change they show.
class DiagnosticsViewController : public DiagnosticsController
{
    Q_OBJECT
    QML_ELEMENT
    // The three sections (maps with "title" and "rows") and the note, as of the last change of the facts.
    Q_PROPERTY(QVariantList sectionList READ sectionList NOTIFY factsChanged)
    Q_PROPERTY(QString note READ note NOTIFY factsChanged)
    // The fixed texts, in the language of the facts.
    Q_PROPERTY(DiagnosticsTexts texts READ texts NOTIFY factsChanged)

public:
    explicit DiagnosticsViewController(QObject *parent = nullptr);

    const QVariantList &sectionList() const { return m_sectionList; }
    const QString &note() const { return m_note; }
    const DiagnosticsTexts &texts() const { return m_texts; }

signals:
    // The language, the connection, the subscription or the tunnel status changed.
    void factsChanged();

private:
    // Reads the facts once for the rows, the note and the texts: each read takes the log's newest lines.
    void readFacts();

    QVariantList m_sectionList;
    QString m_note;
    DiagnosticsTexts m_texts;
};
