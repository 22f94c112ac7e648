/*
 * Tests a demo simulation that serves an engine API over HTTP and follows a fake app state. Its
 * public address, country, selector and download counter change as the stage picks a server,
 * connects, advances its clock and disconnects. Before any test body runs, the fixture hands the
 * sample servers to the stage, starts the simulation and makes it follow the stage's state.
 */
#include "App/Demo/DemoRegions.h"
#include "App/Demo/DemoSimulation.h"
#include "Core/API/MockAPIClient.h"
#include "support/FakeAppState.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct Answer
{
    int status = 0;
    QByteArray body;
    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
};

class DemoSimulationTest : public ::testing::Test
{
protected:
    DemoSimulationTest()
    {
        const ServerListResponse list = MockAPIClient::sampleServers();
        stage.serveServers(list.servers, list.recommended);
        EXPECT_TRUE(simulation.start());
        simulation.follow(stage.state());
    }

    // A GET of the simulation's path, with the engine's secret unless told otherwise.
    Answer get(const QString &path, bool withSecret = true)
    {
        // The base URL comes from what the simulation writes into a services record, so requests
        // reach whatever address it listens on.
        AppState::Services services;
        simulation.provide(services);
        QNetworkRequest request(QUrl(services.engineAPIBase + path));
        if (withSecret) {
            request.setRawHeader("Authorization",
                                 "Bearer " + stage.state().env().requireClashAPISecret().toUtf8());
        }
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        // qWaitFor spins the event loop, which the reply and the simulation's server both need in
        // order to progress. Past 5000 ms the check fails, but the reply is still read.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    }

    QString publicAddress()
    {
        return get(QStringLiteral("/ip?format=json"), false).object().value("ip").toString();
    }
    qint64 downloaded()
    {
        return get(QStringLiteral("/connections")).object().value("downloadTotal").toInteger();
    }

    FakeAppState stage;
    // It is declared after stage, so stage and its clock are built before the simulation takes
    // that clock.
    DemoSimulation simulation{stage.clock};
    QNetworkAccessManager network;
};

} // namespace

TEST_F(DemoSimulationTest, TheEngineAndTheAddressFollowTheConnectionAndTheChosenServer)
{
    EXPECT_EQ(publicAddress(), DemoRegions::homeAddress);
    EXPECT_EQ(get(QStringLiteral("/connections"), false).status, 401) << "the engine wants its secret";
    EXPECT_EQ(downloaded(), 0);
    EXPECT_EQ(get(QStringLiteral("/proxies/auto")).object().value("now").toString(),
              QStringLiteral("direct"));

    stage.state().setPreferredServerID(QStringLiteral("node-tk-1"));
    stage.connect();
    const QString exit = publicAddress();
    EXPECT_EQ(exit, QStringLiteral("198.51.100.57"));
    EXPECT_EQ(get(QStringLiteral("/geo/") + exit + QStringLiteral("/country_name/"), false).body, "Japan\n");
    EXPECT_EQ(get(QStringLiteral("/proxies/auto")).object().value("now").toString(),
              QStringLiteral("trojan-backup"));
    // The fake clock moves 10 s, so more than 3,000,000 bytes means over 300,000 bytes per
    // simulated second on average.
    stage.step(10s);
    const qint64 afterTen = downloaded();
    EXPECT_GT(afterTen, 3'000'000);
    stage.step(10s);
    EXPECT_GT(downloaded(), afterTen);

    // A disconnect gives the home address back; a new connection counts from zero again.
    stage.setConnectionState(ConnectionState::disconnected());
    EXPECT_EQ(publicAddress(), DemoRegions::homeAddress);
    stage.connect();
    // Reconnecting restarts the counter, so the new reading falls below the earlier ten-second
    // total.
    EXPECT_LT(downloaded(), afterTen);
}
