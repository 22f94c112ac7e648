#include "Core/Utilities/FilePaths.h"

#include "Core/Security/SecureFile.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

constexpr mode_t ownerOnly = 0700;

} // namespace

namespace FilePaths {

QString applicationSupport()
{
    // The XDG rule: a relative or empty value is ignored.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString base = !dataHome.isEmpty() && QDir::isAbsolutePath(dataHome)
                             ? dataHome
                             : QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/QuorvaneClient"));
}

QString ensureDirectories()
{
    const QString root = applicationSupport();
    const QString entries[] = {root, root + QStringLiteral("/config"), root + QStringLiteral("/logs"),
                               root + QStringLiteral("/cache")};
    for (const QString &entry : entries) {
        const QByteArray native = QFile::encodeName(entry);
        struct stat info
        {};
        if (::lstat(native.constData(), &info) != 0) {
            SecureFile::createDirectory(entry);
        } else if (!S_ISDIR(info.st_mode)) {
            // Whatever else stands there (a file, a link with its target) is someone else's: left untouched,
            // so that the writes into it fail.
            continue;
        }
        // Also past the umask.
        SecureFile::setPermissions(entry, ownerOnly);
    }
    return root;
}

} // namespace FilePaths
