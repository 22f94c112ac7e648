#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <span>

// The interface names its symbols as the design does ("power", "chevron.right"); each is drawn as a
// glyph of the Material Icons font. The font has one weight, so a symbol's weight is not reproduced.
namespace Icons {

struct Entry
{
    const char *symbol;
    const char *materialName;
    char16_t codepoint;
};

std::span<const Entry> table();
// The glyph's text, or nothing for a name the table lacks.
std::optional<QString> glyph(const QString &symbol);
QString fontFamily();

} // namespace Icons

// QML's view: Icons.glyph("power") and Icons.family.
class IconsSingleton : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Icons)
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)

public:
    using QObject::QObject;
    static QString family() { return Icons::fontFamily(); }
    // An unknown name draws nothing rather than a wrong symbol.
    Q_INVOKABLE static QString glyph(const QString &symbol)
    {
        return Icons::glyph(symbol).value_or(QString());
    }
};
