/*
 * Renders a ConfigWriteError as its kind name with the quoted payload, for example
 * writeFailed("disk full"); a kind outside the enum leaves the name empty.
 */
#include "Core/Config/ConfigWriteError.h"

#include "Core/Config/DebugText.h"

QString ConfigWriteError::description() const
{
    const char *name = "";
    switch (m_kind) {
    case Kind::writeFailed:
        name = "writeFailed";
        break;
    case Kind::promoteFailed:
        name = "promoteFailed";
        break;
    case Kind::missingDirectory:
        name = "missingDirectory";
        break;
    }
    return QStringLiteral("%1(%2)").arg(QLatin1StringView(name), quotedDebugText(m_payload));
}
