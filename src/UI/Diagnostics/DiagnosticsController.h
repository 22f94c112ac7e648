#pragma once

#include "UI/Desktop/Clipboard.h"
#include "UI/Desktop/SaveDialog.h"
#include "UI/Diagnostics/DiagnosticsInput.h"
#include "UI/Shared/CopyConfirmation.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The diagnostics screen's own state and actions: copy the report and export it to a file. Made inside the
// view, so its state starts afresh each time the screen opens.
class DiagnosticsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // True for 1.5 s after each copy.
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    // The last export's result line; empty until an export ends (a cancelled dialog changes nothing).
    Q_PROPERTY(QString exportMessage READ exportMessage NOTIFY exportMessageChanged)

public:
    using InputProvider = std::function<DiagnosticsInput()>;

    // The desktop's clipboard and save dialog on the real clock; no facts until setInputProvider().
    explicit DiagnosticsController(QObject *parent = nullptr);
    DiagnosticsController(InputProvider input, Clock &clock, Clipboard &clipboard, SaveDialog &saveDialog,
                          QObject *parent = nullptr);

    // Read at every copy and export, so that each shows the moment of the press.
    void setInputProvider(InputProvider input) { m_input = std::move(input); }

    bool copied() const { return m_copied.isOn(); }
    const QString &exportMessage() const { return m_exportMessage; }

    // Puts the report on the clipboard and confirms for 1.5 s.
    Q_INVOKABLE void copyReport();
    // Shows the save dialog and returns; its answer writes the report and the result line tells how it went.
    Q_INVOKABLE void exportReport();

signals:
    void copiedChanged();
    void exportMessageChanged();

protected:
    // The facts of this moment; empty without a provider.
    DiagnosticsInput input() const;

private:
    // The facts' language of this moment, for a message told when the facts could not be read.
    AppLanguage currentLanguage() const;
    void setExportMessage(const QString &message);

    InputProvider m_input;
    Clock &m_clock;
    Clipboard &m_clipboard;
    SaveDialog &m_saveDialog;
    CopyConfirmation m_copied;
    QString m_exportMessage;
};
