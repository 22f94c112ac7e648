#include "App/SingleInstanceGuard.h"

#include "Core/Security/Crypto.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "instance")

const QByteArray showRequest = QByteArrayLiteral("show\n");
// A request is one short line; anything longer is not ours.
constexpr qint64 maximumRequestSize = 64;
constexpr int connectTimeoutMs = 2000;
// The first client takes the lock a moment before it listens.
constexpr int listenGraceMs = 1000;
constexpr unsigned long retryPauseMs = 50;

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &dataFolder, const QString &runtimeFolder,
                                         QObject *parent)
    : QObject(parent),
      m_socketPath(QDir(runtimeFolder).filePath(keyName(static_cast<unsigned>(::getuid()), dataFolder)))
{}

SingleInstanceGuard::~SingleInstanceGuard()
{
    // The server removes its socket file before the lock goes, so a later launch never finds a lock-free
    // key with our socket still on it.
    delete m_server;
}

QString SingleInstanceGuard::defaultRuntimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstanceGuard::keyName(unsigned userID, const QString &dataFolder)
{
    const QString folder = QDir::cleanPath(QDir(dataFolder).absolutePath());
    const QByteArray key = QByteArray::number(userID) + '\n' + folder.toUtf8();
    return QStringLiteral("quorvane-client-") + QString::fromLatin1(Crypto::sha256(key).toHex().left(32));
}

SingleInstanceGuard::Claim SingleInstanceGuard::claim()
{
    m_lock = std::make_unique<QLockFile>(m_socketPath + QStringLiteral(".lock"));
    // Stale only when its owner has died; a live client may hold it for weeks.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return Claim::first;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        // No lock can be taken here at all: running unguarded beats not running.
        qCWarning(lcInstance) << "cannot lock" << m_lock->fileName() << "; running without the guard";
        return Claim::first;
    }
    m_lock.reset();
    return askFirstToShow() ? Claim::handedOver : Claim::unanswered;
}

bool SingleInstanceGuard::listen()
{
    // Whatever socket file is left there belongs to a client that has gone: the lock was free.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::onConnection);
    if (!m_server->listen(m_socketPath)) {
        qCWarning(lcInstance) << "cannot listen on" << m_socketPath << ":" << m_server->errorString();
        return false;
    }
    return true;
}

bool SingleInstanceGuard::askFirstToShow() const
{
    QElapsedTimer elapsed;
    elapsed.start();
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(connectTimeoutMs)) {
            break;
        }
        if (elapsed.elapsed() >= listenGraceMs) {
            qCWarning(lcInstance) << "the running client does not answer on" << m_socketPath;
            return false;
        }
        QThread::msleep(retryPauseMs);
    }
    socket.write(showRequest);
    const bool sent = socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    return sent;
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
