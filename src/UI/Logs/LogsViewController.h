#pragma once

#include "UI/Logs/LogsController.h"
#include "UI/Logs/LogsTexts.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppState;

// The logs screen's controller as the screen makes it: the current application state's log and clock and
// the process-wide clipboard.
class LogsViewController : public LogsController
{
    Q_OBJECT
    QML_ELEMENT
    // The fixed texts, in the state's interface language.
    Q_PROPERTY(LogsTexts texts READ texts NOTIFY languageChanged)

public:
    explicit LogsViewController(QObject *parent = nullptr);

    LogsTexts texts() const;

signals:
    void languageChanged();

private:
    QPointer<AppState> m_state;
};
