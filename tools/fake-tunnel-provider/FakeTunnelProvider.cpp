#include "FakeTunnelProvider.h"

#include "Platform/LinuxTunnelProviderBus.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QTextStream>
#include <QTimer>

namespace Bus = LinuxTunnelProviderBus;

namespace {

// The numbers are the status codes that Status and StatusChanged carry on the bus.
enum Status { invalid = 0, disconnected = 1, connecting = 2, connected = 3, disconnecting = 5 };

QVariantMap mapOf(const QVariant &value)
{
    // A nested map arriving over the bus is a QDBusArgument and must be demarshalled; a map passed
    // locally converts directly.
    if (value.canConvert<QDBusArgument>()) {
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    }
    return value.toMap();
}

} // namespace

FakeTunnelProvider::FakeTunnelProvider(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{}

FakeTunnelProvider::~FakeTunnelProvider()
{
    // Stops the listener before the engine object is destroyed.
    if (m_engine) {
        m_engine->stop();
    }
}

QString FakeTunnelProvider::Activate(const QString &providerIdentifier)
{
    if (providerIdentifier != Bus::serviceName) {
        // sendErrorReply makes the error the bus reply, and the empty string returned after it is
        // not sent.
        sendErrorReply(Bus::errorPrefix + QStringLiteral("UnknownProvider"),
                       QStringLiteral("no provider named %1 here").arg(providerIdentifier));
        return {};
    }
    if (m_options.activation == QLatin1String("approvalRequired")) {
        sendErrorReply(Bus::approvalRequiredError,
                       QStringLiteral("the user must approve the tunnel provider"));
        return {};
    }
    if (m_options.activation == QLatin1String("fail")) {
        sendErrorReply(Bus::errorPrefix + QStringLiteral("ActivationFailed"),
                       QStringLiteral("the tunnel provider could not be activated"));
        return {};
    }
    // Any other activation value, "completed" included, answers completed.
    return m_options.activation == QLatin1String("completesAfterRestart") ? Bus::answerCompletesAfterRestart
                                                                          : Bus::answerCompleted;
}

void FakeTunnelProvider::Start(const QString &profileIdentifier, const QVariantMap &options)
{
    // Refused while any tunnel is starting or up, whatever profile the new start names.
    if (m_status == connecting || m_status == connected) {
        sendErrorReply(Bus::startRefusedError, QStringLiteral("a tunnel is already running"));
        return;
    }
    const QVariantMap configuration = mapOf(options.value(Bus::providerConfigurationOption));
    const QByteArray engineConfig = configuration.value(QStringLiteral("singBoxConfig")).toByteArray();
    const QString secret = configuration.value(QStringLiteral("clashAPISecret")).toString();

    if (m_status == disconnecting) {
        // The stop under way ends now: the old tunnel's engine must not outlive it, and its profile
        // hears that it is down before the new tunnel takes over.
        stopEngine();
        setStatus(disconnected);
    }
    // Raising the generation voids a pending stop step, so it cannot tear down the new tunnel.
    const int generation = ++m_generation;
    m_profile = profileIdentifier;
    m_lastError.reset();
    setStatus(connecting);
    // The configuration and secret are captured by value because the step runs after Start has
    // returned.
    later([this, generation, engineConfig, secret] {
        if (generation != m_generation) {
            return;
        }
        if (engineConfig.isEmpty()) {
            fail(QStringLiteral("the engine configuration is empty"));
            return;
        }
        if (secret.isEmpty()) {
            fail(QStringLiteral("no local API secret was given"));
            return;
        }
        // The engine is created only once both inputs are present; a failed listen discards it
        // before fail records why.
        m_engine = std::make_unique<FakeEngineAPI>();
        m_engine->setSecret(secret.toStdString());
        if (!m_engine->start(m_options.enginePort)) {
            m_engine.reset();
            fail(QStringLiteral("the engine cannot listen on 127.0.0.1:%1").arg(m_options.enginePort));
            return;
        }
        setStatus(connected);
    });
}

void FakeTunnelProvider::Stop(const QString &profileIdentifier)
{
    // A stop for another profile, or while already down, is ignored. A second stop during
    // disconnecting restarts the step.
    if (profileIdentifier != m_profile || m_status == disconnected || m_status == invalid) {
        return;
    }
    const int generation = ++m_generation;
    setStatus(disconnecting);
    later([this, generation] {
        if (generation != m_generation) {
            return;
        }
        stopEngine();
        setStatus(disconnected);
    });
}

int FakeTunnelProvider::Status(const QString &profileIdentifier)
{
    // Any other profile always reads disconnected.
    return profileIdentifier == m_profile ? m_status : disconnected;
}

bool FakeTunnelProvider::LastDisconnectError(const QString &profileIdentifier, QString &domain, int &code,
                                             QString &description)
{
    // The out arguments are written only when true is returned.
    if (profileIdentifier != m_profile || !m_lastError) {
        return false;
    }
    domain = m_lastError->domain;
    code = m_lastError->code;
    description = m_lastError->description;
    return true;
}

void FakeTunnelProvider::setStatus(int status)
{
    m_status = status;
    // Printed so a test can follow each step on the standard output; endl flushes the line at
    // once.
    QTextStream(stdout) << "status " << m_profile << ' ' << status << Qt::endl;
    emit StatusChanged(m_profile, status);
}

void FakeTunnelProvider::stopEngine()
{
    if (m_engine) {
        m_engine->stop();
        m_engine.reset();
    }
}

void FakeTunnelProvider::later(const std::function<void()> &step)
{
    // With this as the context, the step is dropped if the provider is destroyed first.
    QTimer::singleShot(m_options.stepMilliseconds, this, step);
}

void FakeTunnelProvider::fail(const QString &description)
{
    // Recorded with the service name as domain and code 1, until the next start clears it.
    m_lastError = Failure{Bus::serviceName, 1, description};
    setStatus(disconnected);
}
