#include "App/SingleInstanceGuard.h"

#include "App/OwnEntry.h"
#include "Core/Security/SecureFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "instance")

const QByteArray showRequest = QByteArrayLiteral("show\n");
// A request is one short line; anything longer is not ours.
constexpr qint64 maximumRequestSize = 64;
constexpr int connectTimeoutMs = 2000;
// The first client takes the lock a moment before it listens.
constexpr int listenGraceMs = 1000;
constexpr unsigned long retryPauseMs = 50;
const QString socketName = QStringLiteral("instance.socket");
const QString lockName = QStringLiteral("instance.lock");
constexpr mode_t ownerOnly = 0700;

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_folder(QDir::cleanPath(QDir(dataFolder).absolutePath())),
      m_socketPath(QDir(m_folder).filePath(socketName))
{}

SingleInstanceGuard::~SingleInstanceGuard()
{
    // The server removes its socket file before the lock goes, so a later launch never finds a lock-free
    // key with our socket still on it; it reaches the file through the folder's descriptor.
    delete m_server;
    if (m_folderDescriptor != -1) {
        ::close(m_folderDescriptor);
    }
}

QString SingleInstanceGuard::lockPath() const
{
    return QDir(m_folder).filePath(lockName);
}

SingleInstanceGuard::Claim SingleInstanceGuard::claim()
{
    const uid_t user = ::getuid();
    SecureFile::createDirectory(m_folder);
    // Our own data folder that the umask left open is narrowed, as the client's files expect anyway; a link
    // there is never followed.
    if (QFileInfo(m_folder).ownerId() == user) {
        SecureFile::setPermissions(m_folder, ownerOnly);
    }
    if (const auto problem = OwnEntry::problem(m_folder, OwnEntry::Kind::folder, user)) {
        return refuse(*problem);
    }
    m_folderDescriptor =
        ::open(QFile::encodeName(m_folder).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_folderDescriptor == -1) {
        return refuse(QStringLiteral("cannot open ") + m_folder);
    }

    m_lock = std::make_unique<QLockFile>(lockPath());
    // Stale only when its owner has died; a live client may hold it for weeks.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        // Without its socket a later launch could neither reach this client nor tell it is there.
        return listen() ? Claim::first : refuse(QStringLiteral("cannot listen on ") + m_socketPath);
    }
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    // No lock can be taken here at all: running unguarded could put two clients on this folder.
    return error == QLockFile::LockFailedError ? askFirstToShow()
                                               : refuse(QStringLiteral("cannot lock ") + lockPath());
}

SingleInstanceGuard::Claim SingleInstanceGuard::refuse(const QString &reason)
{
    m_refusal = reason;
    qCWarning(lcInstance).noquote() << "not starting:" << reason;
    return Claim::refused;
}

QString SingleInstanceGuard::socketAddress() const
{
    // A socket address holds about 100 bytes; a long home folder alone can pass that.
    return QStringLiteral("/proc/self/fd/%1/").arg(m_folderDescriptor) + socketName;
}

bool SingleInstanceGuard::listen()
{
    // Whatever socket file is left there belongs to a client that has gone: the lock was free.
    QLocalServer::removeServer(socketAddress());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::onConnection);
    if (!m_server->listen(socketAddress())) {
        qCWarning(lcInstance) << "cannot listen on" << m_socketPath << ":" << m_server->errorString();
        delete std::exchange(m_server, nullptr);
        m_lock.reset();
        return false;
    }
    return true;
}

SingleInstanceGuard::Claim SingleInstanceGuard::askFirstToShow()
{
    QElapsedTimer elapsed;
    elapsed.start();
    QLocalSocket socket;
    while (true) {
        // Only our own client may hear that we were started; whatever else sits there is refused.
        if (QFileInfo::exists(m_socketPath) || QFileInfo(m_socketPath).isSymLink()) {
            if (const auto problem = OwnEntry::problem(m_socketPath, OwnEntry::Kind::socket, ::getuid())) {
                return refuse(*problem);
            }
            socket.connectToServer(socketAddress());
            if (socket.waitForConnected(connectTimeoutMs)) {
                break;
            }
        }
        if (elapsed.elapsed() >= listenGraceMs) {
            qCWarning(lcInstance) << "the running client does not answer on" << m_socketPath;
            return Claim::unanswered;
        }
        QThread::msleep(retryPauseMs);
    }
    socket.write(showRequest);
    const bool sent = socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    return sent ? Claim::handedOver : Claim::unanswered;
}

void SingleInstanceGuard::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onRequestData(socket); });
        onRequestData(socket);
    }
}

void SingleInstanceGuard::onRequestData(QLocalSocket *socket)
{
    if (socket->canReadLine()) {
        const QByteArray line = socket->readLine(maximumRequestSize + 1);
        socket->disconnectFromServer();
        if (line == showRequest) {
            emit showRequested();
        }
    } else if (socket->bytesAvailable() > maximumRequestSize) {
        socket->abort();
    }
}
