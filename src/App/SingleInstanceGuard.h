#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One client per user and data folder: two would share the secret store and the configuration cache and
// both drive the tunnel. The first holds a lock and listens on a local socket, both in the data folder
// itself; a later one asks it to show its window and leaves. So whoever shares the data folder meets the
// same lock whatever its working folder or environment, and a demo run or a test, with a folder of its
// own, never hands over to the user's own client. The folder must be the user's own and closed to others:
// the guard checks it rather than trust a runtime folder the desktop may have set up wrongly. The socket is
// reached through a descriptor of the folder, so that a folder path longer than a socket address allows
// still works.
class SingleInstanceGuard final : public QObject
{
    Q_OBJECT

public:
    enum class Claim {
        // This process is the client for its key; showRequested() tells it when to show its window.
        first,
        // Another client holds the key and was asked to show its window: this process should exit.
        handedOver,
        // Another client holds the key but did not take the request: this process should exit all the same.
        unanswered,
        // The folder, the lock or the socket cannot be trusted or used (refusal() says why): running
        // unguarded could mean two clients on one data folder, so this process should exit with an error.
        refused,
    };

    // dataFolder: the client's data folder, made owner-only when missing or open to others.
    explicit SingleInstanceGuard(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // Takes the key, or hands over to the client that holds it. Call once, before the window exists.
    Claim claim();

    QString socketPath() const { return m_socketPath; }
    QString lockPath() const;
    // Why claim() refused, for the person who started the client.
    QString refusal() const { return m_refusal; }

signals:
    // A later launch asked for the window.
    void showRequested();

private:
    Claim refuse(const QString &reason);
    // The socket's name as listened and connected to: short whatever the folder's path.
    QString socketAddress() const;
    bool listen();
    Claim askFirstToShow();
    void onConnection();
    void onRequestData(QLocalSocket *socket);

    QString m_folder;
    QString m_socketPath;
    QString m_refusal;
    // The data folder, held open while the guard may listen or connect there.
    int m_folderDescriptor = -1;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
