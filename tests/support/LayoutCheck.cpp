#include "support/LayoutCheck.h"

#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <vector>

namespace {

// Larger than any window: the clip of what nothing clips.
const QRectF unbounded(-1e9, -1e9, 2e9, 2e9);

// Less than this is rounding, not a fault.
constexpr qreal slack = 1.0;

struct Drawn
{
    QQuickItem *item = nullptr;
    // In paint order: an item with a larger index is drawn over one with a smaller.
    int order = 0;
    // Where its pixels go, in window coordinates, and the part of that a clip lets through.
    QRectF rect;
    QRectF shown;
    // Whether a clip that does not scroll, the window's included, cuts it.
    bool cut = false;
    // A card that holds it but that it runs out of; null when it stays inside every one.
    QRectF outsideCard;
};

struct Walk
{
    std::vector<Drawn> texts;
    std::vector<Drawn> controls;
    std::vector<Drawn> covers;
    int order = 0;
};

bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
           item->inherits("QQuickTextEdit");
}

QString shownText(const QQuickItem *item)
{
    const QVariant display = item->property("displayText");
    return display.isValid() ? display.toString() : item->property("text").toString();
}

// What takes input: a focusable item, a control, a scroll area.
bool isControl(const QQuickItem *item)
{
    return item->activeFocusOnTab() || item->inherits("QQuickControl") || item->inherits("QQuickFlickable");
}

// A filled or outlined rectangle: a card, a capsule, a button's face.
bool isCard(const QQuickItem *item)
{
    if (!item->inherits("QQuickRectangle")) {
        return false;
    }
    const auto *border = item->property("border").value<QObject *>();
    const bool outlined = border && border->property("width").toReal() > 0;
    return outlined || item->property("color").value<QColor>().alpha() > 0;
}

bool isOpaque(const QQuickItem *item, qreal opacity)
{
    return item->inherits("QQuickRectangle") && opacity > 0.99 &&
           item->property("color").value<QColor>().alpha() == 255;
}

bool scrolls(const QQuickItem *item)
{
    return item->inherits("QQuickFlickable");
}

QString describe(const QQuickItem *item)
{
    QStringList path;
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->objectName().isEmpty()) {
            path.prepend(at->objectName());
        }
    }
    QString name = path.join(QLatin1Char('/'));
    if (isText(item)) {
        name += QStringLiteral(" \"%1\"").arg(shownText(item).left(40));
    } else {
        name += QLatin1Char(' ') + QLatin1String(item->metaObject()->className());
    }
    return name;
}

bool contains(const QRectF &outer, const QRectF &inner)
{
    return inner.left() >= outer.left() - slack && inner.top() >= outer.top() - slack &&
           inner.right() <= outer.right() + slack && inner.bottom() <= outer.bottom() + slack;
}

struct Frame
{
    qreal opacity = 1;
    // What every clip above lets through, what the clips that do not scroll let through (the window's
    // included) and what the scrolling ones do.
    QRectF clip;
    QRectF hardClip;
    QRectF scrollClip;
    std::vector<QRectF> cards;
};

void visit(QQuickItem *item, Frame frame, Walk &walk)
{
    if (!item->isVisible()) {
        return;
    }
    frame.opacity *= item->opacity();
    if (frame.opacity < 0.01) {
        return;
    }
    const int order = walk.order++;
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (isText(item) && !shownText(item).trimmed().isEmpty()) {
        Drawn text{item, order, item->mapRectToScene(item->boundingRect()), {}, false, {}};
        if (item->clip()) {
            text.rect = text.rect.intersected(box);
            text.cut = !contains(box, item->mapRectToScene(item->boundingRect()));
        }
        text.shown = text.rect.intersected(frame.clip);
        if (!text.shown.isEmpty()) {
            text.cut = text.cut || !contains(frame.hardClip, text.rect.intersected(frame.scrollClip));
            for (const QRectF &card : frame.cards) {
                if (!contains(card, text.shown)) {
                    text.outsideCard = card;
                }
            }
            walk.texts.push_back(text);
        }
    } else if (isControl(item) && item->width() > 0 && item->height() > 0) {
        Drawn control{item, order, box, box.intersected(frame.clip), false, {}};
        if (!control.shown.isEmpty()) {
            control.cut = !contains(frame.hardClip, box.intersected(frame.scrollClip));
            for (const QRectF &card : frame.cards) {
                if (!contains(card, control.shown)) {
                    control.outsideCard = card;
                }
            }
            walk.controls.push_back(control);
        }
    }
    if (isOpaque(item, frame.opacity)) {
        walk.covers.push_back(Drawn{item, order, box, box.intersected(frame.clip), false, {}});
    }
    if (isCard(item) && box.width() > 0 && box.height() > 0) {
        frame.cards.push_back(box);
    }
    if (item->clip()) {
        frame.clip = frame.clip.intersected(box);
    }
    if (scrolls(item)) {
        // Its content moves under every clip above it, its own viewport's included, so what those
        // cut is scrolled out of view; only a clip inside the content cuts a text for good.
        frame.scrollClip = frame.clip;
        frame.hardClip = unbounded;
    } else if (item->clip()) {
        frame.hardClip = frame.hardClip.intersected(box);
    }
    // Children paint in z order, equal z in the order they were added.
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (QQuickItem *child : children) {
        visit(child, frame, walk);
    }
}

bool isAncestor(const QQuickItem *ancestor, const QQuickItem *item)
{
    for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
        if (at == ancestor) {
            return true;
        }
    }
    return false;
}

// Whether an opaque rectangle drawn after `below` and no later than `above` hides where they meet.
bool covered(const Walk &walk, const Drawn &below, const Drawn &above, const QRectF &overlap)
{
    return std::any_of(walk.covers.begin(), walk.covers.end(), [&](const Drawn &cover) {
        return cover.order > below.order && cover.order <= above.order &&
               !isAncestor(cover.item, below.item) && contains(cover.shown, overlap);
    });
}

} // namespace

QStringList layoutFaults(QQuickWindow *window)
{
    QStringList faults;
    const QRectF whole(QPointF(0, 0), window->size());
    Walk walk;
    visit(window->contentItem(), Frame{1, whole, whole, unbounded, {}}, walk);

    for (const std::vector<Drawn> *drawn : {&walk.texts, &walk.controls}) {
        for (const Drawn &one : *drawn) {
            if (one.cut) {
                faults.append(QStringLiteral("cut by a clip or the window: %1").arg(describe(one.item)));
            } else if (!one.outsideCard.isNull()) {
                faults.append(QStringLiteral("outside its card: %1").arg(describe(one.item)));
            }
        }
    }
    for (size_t i = 0; i < walk.texts.size(); ++i) {
        for (size_t j = i + 1; j < walk.texts.size(); ++j) {
            const Drawn &below = walk.texts[i];
            const Drawn &above = walk.texts[j];
            const QRectF overlap = below.shown.intersected(above.shown);
            if (overlap.width() <= slack || overlap.height() <= slack || isAncestor(below.item, above.item) ||
                covered(walk, below, above, overlap)) {
                continue;
            }
            faults.append(
                QStringLiteral("texts overlap: %1 and %2").arg(describe(below.item), describe(above.item)));
        }
    }
    return faults;
}
