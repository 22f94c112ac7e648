/*
 * Computes a sidebar row's look. Hovering also sets the fill, transparent otherwise, and the title
 * is ink unless the item is destructive.
 */
#include "UI/Components/SidebarRowLook.h"

#include "UI/Style/Theme.h"

SidebarRowLook SidebarRowLook::of(bool destructive, bool hasBadge, bool expanded, bool hovering)
{
    const QColor &normalIcon = hovering ? Theme::Color::ink() : Theme::Color::muted2();
    return {destructive ? Theme::Color::red() : normalIcon,
            destructive ? Theme::Color::red() : Theme::Color::ink(),
            hovering ? Theme::Color::torrelLeft() : QColor(Qt::transparent), expanded, expanded && hasBadge};
}
