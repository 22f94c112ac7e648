#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One client per user and data folder: two would share the secret store and the configuration cache and
// both drive the tunnel. The first holds a lock and listens on a local socket in the user's runtime
// folder; a later one asks it to show its window and leaves. The key includes the data folder, so a demo
// run or a test never hands over to the user's own client.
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
    };

    // dataFolder: the client's data folder; runtimeFolder: the user's runtime folder, owner-only.
    explicit SingleInstanceGuard(const QString &dataFolder,
                                 const QString &runtimeFolder = defaultRuntimeFolder(),
                                 QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // Takes the key, or hands over to the client that holds it. Call once, before the window exists.
    Claim claim();

    QString socketPath() const { return m_socketPath; }

    // $XDG_RUNTIME_DIR, else Qt's owner-only stand-in for it.
    static QString defaultRuntimeFolder();
    // The socket's file name for a user and a data folder.
    static QString keyName(unsigned userID, const QString &dataFolder);

signals:
    // A later launch asked for the window.
    void showRequested();

private:
    bool listen();
    bool askFirstToShow() const;
    void onConnection();
    void onRequestData(QLocalSocket *socket);

    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
