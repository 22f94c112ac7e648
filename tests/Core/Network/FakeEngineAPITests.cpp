/*
 * Checks FakeEngineAPI directly with an httplib client. It must bind a free port and answer 401
 * without the bearer secret. It must serve the configured totals and tag, apply a forced status
 * and log each request with its Authorization header. A second test checks that silent mode holds
 * a request until stop.
 */
#include "support/FakeEngineAPI.h"

#include <gtest/gtest.h>
#include <httplib.h>

// The fake is shared with the development tools, so its own contract is checked once here.
TEST(FakeEngineAPI, ServesBothRoutesBehindTheSecretAndLogsEveryRequest)
{
    FakeEngineAPI engine;
    ASSERT_TRUE(engine.start(0));
    ASSERT_GT(engine.port(), 0);
    engine.setSecret("s3cret");
    engine.setNow("node-1");
    engine.setTotals(10, 20);

    httplib::Client client("127.0.0.1", engine.port());
    auto denied = client.Get(FakeEngineAPI::trafficPath);
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->status, 401);

    const httplib::Headers auth{{"Authorization", "Bearer s3cret"}};
    auto traffic = client.Get(FakeEngineAPI::trafficPath, auth);
    ASSERT_TRUE(traffic);
    EXPECT_EQ(traffic->status, 200);
    EXPECT_NE(traffic->body.find(R"("uploadTotal":10)"), std::string::npos);
    EXPECT_NE(traffic->body.find(R"("downloadTotal":20)"), std::string::npos);

    auto outbound = client.Get(FakeEngineAPI::outboundPath, auth);
    ASSERT_TRUE(outbound);
    EXPECT_NE(outbound->body.find(R"("now":"node-1")"), std::string::npos);

    engine.setStatus(FakeEngineAPI::outboundPath, 500);
    EXPECT_EQ(client.Get(FakeEngineAPI::outboundPath, auth)->status, 500);

    const auto log = engine.requests();
    // Four requests: the denied one, traffic and two outbound. The forced 500 is counted too, so
    // failing answers are logged like the rest.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_FALSE(log[0].authorization.has_value());
    EXPECT_EQ(log[1].authorization, "Bearer s3cret");
    EXPECT_EQ(engine.requestCount(FakeEngineAPI::outboundPath), 2u);
}

TEST(FakeEngineAPI, SilentModeHoldsRequestsUntilStopped)
{
    FakeEngineAPI engine;
    ASSERT_TRUE(engine.start(0));
    engine.setSilent(true);
    // This Get blocks while the engine holds it. Only engine.stop() lets it return, which is why
    // stop comes before join.
    std::thread caller([port = engine.port()] {
        httplib::Client client("127.0.0.1", port);
        client.Get(FakeEngineAPI::trafficPath);
    });
    // Waits up to about 2 s of real time for the request to reach the engine.
    for (int i = 0; i < 2000 && engine.heldRequests() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(engine.heldRequests(), 1);
    engine.stop();
    caller.join();
    EXPECT_FALSE(engine.isRunning());
}
