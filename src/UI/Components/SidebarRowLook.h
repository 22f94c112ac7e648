#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// How one sidebar row is drawn from its item and the pointer: the icon turns from muted2 to ink under
// the pointer unless the item is destructive (always red); title and badge show only while the rail is
// expanded, the badge only when the item has one.
struct SidebarRowLook
{
    Q_GADGET
    QML_VALUE_TYPE(sidebarRowLook)
    Q_PROPERTY(QColor iconColor MEMBER iconColor CONSTANT)
    Q_PROPERTY(QColor titleColor MEMBER titleColor CONSTANT)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(bool showsTitle MEMBER showsTitle CONSTANT)
    Q_PROPERTY(bool showsBadge MEMBER showsBadge CONSTANT)

public:
    QColor iconColor;
    QColor titleColor;
    QColor fill;
    bool showsTitle = false;
    bool showsBadge = false;

    static SidebarRowLook of(bool destructive, bool hasBadge, bool expanded, bool hovering);

    bool operator==(const SidebarRowLook &) const = default;
};

class SidebarRowLookSingleton : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SidebarRows)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static SidebarRowLook look(bool destructive, bool hasBadge, bool expanded, bool hovering)
    {
        return SidebarRowLook::of(destructive, hasBadge, expanded, hovering);
    }
};
