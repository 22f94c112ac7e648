#pragma once

#include "UI/Diagnostics/DiagnosticsController.h"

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

public:
    explicit DiagnosticsViewController(QObject *parent = nullptr);

    const QVariantList &sectionList() const { return m_sectionList; }
    const QString &note() const { return m_note; }

signals:
    // The language, the connection, the subscription or the tunnel status changed.
    void factsChanged();

private:
    // Reads the facts once for both the rows and the note: each read takes the log's newest lines.
    void readFacts();

    QVariantList m_sectionList;
    QString m_note;
};
