#pragma once

#include "UI/Diagnostics/DiagnosticsController.h"

#include <QtQml/qqmlregistration.h>

// The diagnostics screen's controller as the screen makes it: the facts of the current application state,
// its clock, and the process-wide clipboard and save dialog. Its rows follow every change they show.
class DiagnosticsViewController : public DiagnosticsController
{
    Q_OBJECT
    QML_ELEMENT
    // The three sections (maps with "title" and "rows"), read now.
    Q_PROPERTY(QVariantList sectionList READ sections NOTIFY factsChanged)
    Q_PROPERTY(QString note READ redactionNote NOTIFY factsChanged)

public:
    explicit DiagnosticsViewController(QObject *parent = nullptr);

signals:
    // The language, the connection, the subscription or the tunnel status changed.
    void factsChanged();
};
