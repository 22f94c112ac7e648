#pragma once

#include "UI/Logs/LogsController.h"

#include <QtQml/qqmlregistration.h>

// The logs screen's controller as the screen makes it: the current application state's log and clock and
// the process-wide clipboard.
class LogsViewController : public LogsController
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LogsViewController(QObject *parent = nullptr);
};
