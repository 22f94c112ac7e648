#pragma once

#include "support/FakeEngineAPI.h"

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// Serves the provider's bus interface (Platform/LinuxTunnelProviderBus.h) for one tunnel at a time.
// A start goes connecting and, a step later, connected with the fake engine API listening with the
// secret it was given; a start without an engine configuration or secret drops back to disconnected
// and records why, as a real provider whose engine failed would. A stop goes disconnecting and, a step
// later, disconnected; a start during that step ends the stop at once.
class FakeTunnelProvider : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quorvane.client.tunnel.Provider")

public:
    struct Options
    {
        int enginePort = FakeEngineAPI::defaultPort;
        int stepMilliseconds = 300;
        // "completed", "completesAfterRestart", "approvalRequired" or "fail".
        QString activation = QStringLiteral("completed");
    };

    explicit FakeTunnelProvider(Options options, QObject *parent = nullptr);
    ~FakeTunnelProvider() override;

public slots:
    QString Activate(const QString &providerIdentifier);
    void Start(const QString &profileIdentifier, const QVariantMap &options);
    void Stop(const QString &profileIdentifier);
    int Status(const QString &profileIdentifier);
    bool LastDisconnectError(const QString &profileIdentifier, QString &domain, int &code,
                             QString &description);

signals:
    void StatusChanged(const QString &profileIdentifier, int status);

private:
    struct Failure
    {
        QString domain;
        int code = 0;
        QString description;
    };

    void setStatus(int status);
    void stopEngine();
    void later(const std::function<void()> &step);
    void fail(const QString &description);

    Options m_options;
    QString m_profile;
    int m_status = 1;
    std::optional<Failure> m_lastError;
    std::unique_ptr<FakeEngineAPI> m_engine;
    // Raised by every start and stop, so that the steps of an earlier one do nothing.
    int m_generation = 0;
};
