#pragma once

#include "Core/Concurrency/Clock.h"
#include "Core/Concurrency/Job.h"
#include "Core/Diagnostics/LeakProbeStatus.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>

class QNetworkAccessManager;
class QNetworkRequest;

// Tells whether the public IP address changed when the tunnel came up: it asks a public-IP service for
// the address the internet sees, compares it with the one recorded before connecting, and looks up the
// country of a changed address for display. Main thread only.
class LeakProbeService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(LeakProbeStatus status READ status NOTIFY statusChanged)
    // Invalid while no probe has finished its lookup.
    Q_PROPERTY(QDateTime lastChecked READ lastCheckedValue NOTIFY lastCheckedChanged)

public:
    using Status = LeakProbeStatus;

    static constexpr std::chrono::seconds publicIpTimeout{6};
    static constexpr std::chrono::seconds countryTimeout{4};
    // An address or a country name: anything longer is not an answer of these services.
    static constexpr qint64 maxAnswerBytes = 64 * 1024;

    struct Endpoints
    {
        // The public-IP service's root URL.
        QUrl publicIP;
        // The geolocation service's base URL, ending in "/".
        QUrl geolocation;

        // From the information dictionary ("QVPublicIPURL", "QVGeolocationURL"); a missing, empty or
        // unusable value falls back to the built-in service.
        static Endpoints fromInfoDictionary();
    };

    // network: the process's network manager; it must outlive this service. Without endpoints nothing is
    // asked and every lookup fails: only the program's start-up hands out the public services, so a test or
    // tool that forgets to point the probe at a fake fails instead of reaching the internet.
    explicit LeakProbeService(QNetworkAccessManager *network, Clock &clock = Clock::system(),
                              Endpoints endpoints = {}, QObject *parent = nullptr);
    ~LeakProbeService() override;

    Status status() const { return m_status; }
    std::optional<QDateTime> lastChecked() const { return m_lastChecked; }
    QDateTime lastCheckedValue() const { return m_lastChecked.value_or(QDateTime()); }

    // Where the next probe asks; the program gives the information dictionary's, tests and the demo fakes.
    void setEndpoints(Endpoints endpoints) { m_endpoints = std::move(endpoints); }

    // The public address seen before the tunnel started; written by the connect road.
    std::optional<QString> preConnectIp() const { return m_preConnectIp; }
    void setPreConnectIp(std::optional<QString> ip) { m_preConnectIp = std::move(ip); }

    // Runs one probe, replacing any probe in progress, and returns when it has finished. Never fails.
    // A probe that is replaced or cancelled publishes nothing more.
    QCoro::Task<void> refresh();

    // The public address as the lookup service sees it. cacheBust adds the current time to the query.
    QCoro::Task<QString> fetchPublicIp(bool cacheBust, std::stop_token token = {});

signals:
    void statusChanged();
    void lastCheckedChanged();

private:
    static QCoro::Task<void> runProbe(QPointer<LeakProbeService> self, std::uint64_t generation,
                                      std::stop_token token);
    // Nothing when the answer is empty or not text; throws on transport failures.
    QCoro::Task<std::optional<QString>> fetchCountry(QString ip, std::stop_token token);
    static QCoro::Task<QByteArray> get(QNetworkAccessManager *network, Clock &clock, QNetworkRequest request,
                                       Clock::Duration timeout, std::stop_token token);

    void setStatus(Status status);
    void setLastChecked(QDateTime when);

    QPointer<QNetworkAccessManager> m_network;
    Clock &m_clock;
    Endpoints m_endpoints;

    Status m_status;
    std::optional<QDateTime> m_lastChecked;
    std::optional<QString> m_preConnectIp;
    Job<void> m_refreshTask;
    // Raised by every refresh; only the probe of the current generation may publish.
    std::uint64_t m_generation = 0;
};
