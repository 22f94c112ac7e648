/*
 * Checks that ServerPing::key builds a "host:port" key. For hy2 and hysteria2, in any letter case,
 * it always uses port 443 whatever the configured port. Trojan, vless and plain hysteria keep
 * their own port.
 */
#include "Core/Network/ServerPing.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerPingTest, HysteriaServersAreMeasuredOn443WhateverTheirPort)
{
    const struct
    {
        const char *kind;
        qint64 port;
        const char *key;
    } cases[] = {
        {"hy2", 8443, "tyo.example:443"},       {"hysteria2", 8443, "tyo.example:443"},
        {"Hysteria2", 8443, "tyo.example:443"}, {"HY2", 20000, "tyo.example:443"},
        {"trojan", 8443, "tyo.example:8443"},   {"vless", 443, "tyo.example:443"},
        {"hysteria", 8443, "tyo.example:8443"},
    };
    for (const auto &c : cases) {
        ServerSummary server;
        server.host = QStringLiteral("tyo.example");
        server.protocolKind = QString::fromUtf8(c.kind);
        server.port = c.port;
        // The kind is streamed into the failure message so that a failing row names its case.
        EXPECT_EQ(ServerPing::key(server).toStdString(), c.key) << c.kind;
    }
}

} // namespace
