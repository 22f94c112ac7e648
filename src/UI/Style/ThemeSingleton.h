/*
 * Exposes the Theme colors, shadows and system colors to QML as one singleton named Theme, with
 * three anonymous group objects reached through its color, shadow and systemColor properties.
 * Every property is CONSTANT and each getter forwards to a static Theme function, so QML reads
 * each value once per binding and never gets a change notification. The singleton holds the three
 * groups by value and hands out pointers to them, so they live exactly as long as it does.
 */
#pragma once

#include "UI/Style/Theme.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// QML's view of Theme: Theme.color.<member>, Theme.shadow.card / cardEdge, Theme.systemColor.<name>,
// Theme.amber and the monospace family.
class ThemePalette : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor bg READ bg CONSTANT)
    Q_PROPERTY(QColor card READ card CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor muted READ muted CONSTANT)
    Q_PROPERTY(QColor muted2 READ muted2 CONSTANT)
    Q_PROPERTY(QColor muted3 READ muted3 CONSTANT)
    Q_PROPERTY(QColor muted4 READ muted4 CONSTANT)
    Q_PROPERTY(QColor line READ line CONSTANT)
    Q_PROPERTY(QColor lineSoft READ lineSoft CONSTANT)
    Q_PROPERTY(QColor torrelLeft READ torrelLeft CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor greenDark READ greenDark CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor focusRing READ focusRing CONSTANT)

public:
    using QObject::QObject;
    // Each getter is static and holds no copy; it asks Theme::Color on every call, so a binding
    // gets whatever Theme returns when it is first evaluated.
    static QColor bg() { return Theme::Color::bg(); }
    static QColor card() { return Theme::Color::card(); }
    static QColor ink() { return Theme::Color::ink(); }
    static QColor muted() { return Theme::Color::muted(); }
    static QColor muted2() { return Theme::Color::muted2(); }
    static QColor muted3() { return Theme::Color::muted3(); }
    static QColor muted4() { return Theme::Color::muted4(); }
    static QColor line() { return Theme::Color::line(); }
    static QColor lineSoft() { return Theme::Color::lineSoft(); }
    static QColor torrelLeft() { return Theme::Color::torrelLeft(); }
    static QColor green() { return Theme::Color::green(); }
    static QColor greenDark() { return Theme::Color::greenDark(); }
    static QColor red() { return Theme::Color::red(); }
    static QColor focusRing() { return Theme::Color::focusRing(); }
};

class ThemeShadows : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(Theme::ShadowStyle card READ card CONSTANT)
    Q_PROPERTY(Theme::ShadowStyle cardEdge READ cardEdge CONSTANT)

public:
    using QObject::QObject;
    static Theme::ShadowStyle card() { return Theme::Shadow::card(); }
    static Theme::ShadowStyle cardEdge() { return Theme::Shadow::cardEdge(); }
};

// Kept apart from ThemePalette because green and red exist in both with different sources:
// Theme::Color there, Theme::System here.
class ThemeSystemColors : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor label READ label CONSTANT)
    Q_PROPERTY(QColor secondaryLabel READ secondaryLabel CONSTANT)
    Q_PROPERTY(QColor tertiaryLabel READ tertiaryLabel CONSTANT)

public:
    using QObject::QObject;
    static QColor green() { return Theme::System::green(); }
    static QColor red() { return Theme::System::red(); }
    static QColor orange() { return Theme::System::orange(); }
    static QColor label() { return Theme::System::label(); }
    static QColor secondaryLabel() { return Theme::System::secondaryLabel(); }
    static QColor tertiaryLabel() { return Theme::System::tertiaryLabel(); }
};

// QML code writes Theme.color.ink or Theme.amber and never creates an instance; amber and
// monospaceFamily sit on the singleton directly rather than in a group.
class ThemeSingleton : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(ThemePalette *color READ color CONSTANT)
    Q_PROPERTY(ThemeShadows *shadow READ shadow CONSTANT)
    Q_PROPERTY(ThemeSystemColors *systemColor READ systemColor CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QString monospaceFamily READ monospaceFamily CONSTANT)

public:
    explicit ThemeSingleton(QObject *parent = nullptr);
    // Returns the address of a member, so every call gives the same object and the pointer is
    // valid only while this singleton lives.
    ThemePalette *color() { return &m_color; }
    ThemeShadows *shadow() { return &m_shadow; }
    ThemeSystemColors *systemColor() { return &m_systemColor; }
    static QColor amber() { return Theme::amber(); }
    static QString monospaceFamily();

private:
    ThemePalette m_color;
    ThemeShadows m_shadow;
    ThemeSystemColors m_systemColor;
};
