#include "UI/Style/ThemeSingleton.h"

#include <QFontDatabase>

// The parts are children so QML never takes ownership of them.
ThemeSingleton::ThemeSingleton(QObject *parent)
    : QObject(parent), m_color(this), m_shadow(this), m_systemColor(this)
{}

QString ThemeSingleton::monospaceFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}
