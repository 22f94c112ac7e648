/*
 * Maps each connection kind to one of four shapes and a colour, and gives the tray item its
 * tooltip text.
 */
#include "UI/Shell/TraySymbol.h"

#include "UI/Style/Theme.h"

TraySymbol TraySymbol::forState(ConnectionState::Kind kind)
{
    using Kind = ConnectionState::Kind;
    // The in-progress dotted ring and the idle plain ring share this grey, so only the shape tells
    // them apart.
    const QColor grey = Theme::System::secondaryLabel();
    switch (kind) {
    case Kind::connected:
        return {Shape::circleFill, QColor::fromRgbF(0.2f, 0.78f, 0.35f)};
    case Kind::failed:
        return {Shape::exclamationmarkCircleFill, Theme::System::red()};
    case Kind::reconnecting:
    case Kind::preparing:
    case Kind::downloadingConfig:
    case Kind::validatingConfig:
    case Kind::connecting:
        return {Shape::circleDotted, grey};
    case Kind::loggedOut:
    case Kind::idle:
    case Kind::helperRequired:
    case Kind::disconnecting:
    case Kind::disconnected:
        return {Shape::circle, grey};
    }
    // Reached only for a value outside the enum.
    return {Shape::circle, grey};
}

QString TraySymbol::toolTip(const ConnectionState &state, AppLanguage language)
{
    return state.displayLabel(AppLanguages::resolved(language));
}
