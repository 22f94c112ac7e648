#pragma once

#include "App/AppLanguage.h"
#include "Core/Tunnel/ConnectionState.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Everything the connect button shows for a state: the disc's fill (a top-leading to bottom-trailing
// gradient; a solid fill has equal ends), the shadow's tint, the symbol, the caption and whether the
// state is busy (the pulse ring runs only then).
struct ConnectionButtonLook
{
    Q_GADGET
    QML_VALUE_TYPE(connectionButtonLook)
    Q_PROPERTY(QColor fillStart MEMBER fillStart CONSTANT)
    Q_PROPERTY(QColor fillEnd MEMBER fillEnd CONSTANT)
    Q_PROPERTY(QColor tint MEMBER tint CONSTANT)
    Q_PROPERTY(QString iconName MEMBER iconName CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(bool busy MEMBER busy CONSTANT)

public:
    QColor fillStart;
    QColor fillEnd;
    QColor tint;
    QString iconName;
    QString label;
    bool busy = false;

    // `language` may be system: the button's own captions resolve it, the display label receives it as is.
    static ConnectionButtonLook of(const ConnectionState &state, AppLanguage language);

    bool operator==(const ConnectionButtonLook &) const = default;
};
