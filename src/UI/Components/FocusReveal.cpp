/*
 * Implements the attached FocusReveal. Once enabled on a Flickable, it follows the Flickable's
 * window and listens for active-focus changes there. followFocus gathers every enabled reveal
 * among the focused item's ancestors, innermost first. Only the innermost one responds, and it
 * calls reveal on all of them in order. reveal reads the Flickable's geometry from its QML
 * properties and lets contentYShowing pick the scroll position.
 */
#include "UI/Components/FocusReveal.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

#include <algorithm>

namespace {

// Looks up with create set to false, so items that never use FocusReveal get no attached object.
FocusReveal *enabledRevealOf(QQuickItem *item)
{
    auto *reveal = qobject_cast<FocusReveal *>(qmlAttachedPropertiesObject<FocusReveal>(item, false));
    return reveal && reveal->isEnabled() ? reveal : nullptr;
}

} // namespace

double FocusReveal::contentYShowing(double top, double bottom, double contentY, double viewHeight,
                                    double minimumY, double maximumY)
{
    double target = contentY;
    // Worked case: a view 100 tall at contentY 0 with span 150..180 below it gives target 180 −
    // 100 = 80. A span of 30..60 already shows, so the target stays 0.
    if (bottom - top > viewHeight || top < contentY) {
        target = top;
    } else if (bottom > contentY + viewHeight) {
        target = bottom - viewHeight;
    }
    // std::max keeps the range ordered when the content is shorter than the view, where maximumY
    // falls below minimumY.
    return std::clamp(target, minimumY, std::max(minimumY, maximumY));
}

FocusReveal::FocusReveal(QObject *parent) : QObject(parent), m_flickable(qobject_cast<QQuickItem *>(parent))
{
    if (m_flickable) {
        connect(m_flickable, &QQuickItem::windowChanged, this, &FocusReveal::watch);
    }
}

void FocusReveal::setEnabled(bool enabled)
{
    if (m_enabled == enabled) {
        return;
    }
    m_enabled = enabled;
    watch(m_enabled && m_flickable ? m_flickable->window() : nullptr);
    emit enabledChanged();
}

void FocusReveal::watch(QQuickWindow *window)
{
    // A disabled reveal watches no window, whatever windowChanged passes in.
    if (!m_enabled) {
        window = nullptr;
    }
    if (window == m_window) {
        return;
    }
    disconnect(m_focusChanges);
    m_window = window;
    if (window) {
        m_focusChanges =
            connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusReveal::followFocus);
    }
}

void FocusReveal::followFocus()
{
    QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
    // The innermost scroll area round the focus moves first and then each one outside it, in one pass.
    QList<FocusReveal *> areas;
    for (QQuickItem *at = focused ? focused->parentItem() : nullptr; at; at = at->parentItem()) {
        if (FocusReveal *area = enabledRevealOf(at)) {
            areas << area;
        }
    }
    // Every enabled ancestor hears the focus change, but only the innermost acts, so the areas
    // scroll once and in order.
    if (areas.isEmpty() || areas.first() != this) {
        return;
    }
    for (FocusReveal *area : areas) {
        area->reveal(focused);
    }
}

void FocusReveal::reveal(QQuickItem *item)
{
    const auto *content = m_flickable ? m_flickable->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!item || !content || !content->isAncestorOf(item) || !item->isVisible()) {
        return;
    }
    const QRectF shown = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
    const auto number = [this](const char *name) { return m_flickable->property(name).toDouble(); };
    const double originY = number("originY");
    const double minimumY = originY - number("topMargin");
    const double maximumY =
        originY + number("contentHeight") + number("bottomMargin") - m_flickable->height();
    const double contentY = number("contentY");
    const double target = contentYShowing(shown.top() - margin, shown.bottom() + margin, contentY,
                                          m_flickable->height(), minimumY, maximumY);
    if (target != contentY) {
        m_flickable->setProperty("contentY", target);
    }
}
