// The component gallery: every component of the kit in its states.

#include "ScenePointer.h"
#include "SceneRegistry.h"

#include "Core/Tunnel/ConnectionState.h"
#include "UI/Dashboard/ConnectionButtonLook.h"

#include <QQuickItem>
#include <QVariantList>

namespace {

// A label paired with the connection state whose button look is drawn beside it.
struct NamedState
{
    const char *name;
    ConnectionState state;
};

// Works only in the pass before the window is shown: it builds one look per state in the scene's
// language and gives the scene two parallel lists, where names[i] labels looks[i] in table order.
// The pass after showing returns at once.
void setConnectionLooks(const SceneContext &context, bool shown)
{
    if (shown) {
        return;
    }
    // Two failed entries are listed: one where approval is required, one where the server is
    // unreachable.
    const NamedState states[] = {
        {"connected", ConnectionState::connected(ConnectionMetadata::mock())},
        {"reconnecting", ConnectionState::reconnecting(QStringLiteral("network changed"))},
        {"failed (approval)", ConnectionState::failed(ConnectionError::systemExtensionApprovalRequired())},
        {"failed", ConnectionState::failed(ConnectionError::serverUnreachable())},
        {"loggedOut", ConnectionState::loggedOut()},
        {"idle", ConnectionState::idle()},
        {"preparing", ConnectionState::preparing()},
        {"downloadingConfig", ConnectionState::downloadingConfig()},
        {"validatingConfig", ConnectionState::validatingConfig()},
        {"helperRequired", ConnectionState::helperRequired()},
        {"connecting", ConnectionState::connecting()},
        {"disconnecting", ConnectionState::disconnecting()},
        {"disconnected", ConnectionState::disconnected()},
    };
    QVariantList looks;
    QStringList names;
    for (const NamedState &entry : states) {
        // ConnectionButtonLook::of takes the language, and render runs this setup again for each
        // language, so every picture gets looks in its own language.
        looks.append(QVariant::fromValue(ConnectionButtonLook::of(entry.state, context.language)));
        names.append(QLatin1String(entry.name));
    }
    context.root->setProperty("names", names);
    context.root->setProperty("looks", looks);
}

// The expanded rail is the one under the pointer.
void hoverExpandedRail(const SceneContext &context, bool shown)
{
    // The hover waits for the second pass, which render makes only after the window has been
    // exposed.
    if (shown) {
        hoverOver(context, QStringLiteral("expandedRail"));
    }
}

// Scenes without a setup pass {}; modal and modal-narrow load the same QML at widths 760 and 420.
const SceneRegistration connectButton{
    {"connect-button", "ConnectButtonScene.qml", {900, 1000}, setConnectionLooks}};
const SceneRegistration modal{{"modal", "ModalScene.qml", {760, 520}, {}}};
const SceneRegistration modalNarrow{{"modal-narrow", "ModalScene.qml", {420, 520}, {}}};
const SceneRegistration controls{{"controls", "ControlsScene.qml", {760, 560}, {}}};
const SceneRegistration section{{"section", "SectionScene.qml", {560, 980}, {}}};
const SceneRegistration sidebar{{"sidebar", "SidebarScene.qml", {480, 460}, hoverExpandedRail}};

} // namespace
