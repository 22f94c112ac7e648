// Generates engine configurations of about 1, 10 and 50 MB and prints, per size, the time of
// migrate + validate beside the time of one plain parse + compact serialisation of the same bytes; then the
// migration time of a 1.5 MB configuration whose outbounds all share one tag.
//
//   config-bench [repetitions]     (default 3; the best run of each measurement is printed)

#include "Core/Config/ConfigNormalizer.h"
#include "Core/Config/ConfigValidator.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// Appends one outbound; every seventh is a REALITY "vless" without uTLS and every eleventh names a
// resolver-less outbound that a DNS rule will target, so the migration has real work throughout.
void appendOutbound(QByteArray &out, int i)
{
    // i % 4 picks the kind and its tag prefix (vless-, trojan-, hy2-, direct-). The urltest list
    // below rebuilds tags with the same rule, so the names it lists are ones this function writes.
    const QByteArray n = QByteArray::number(i);
    switch (i % 4) {
    case 0:
        // The uuid's last group is 100000000000 + i, a 12-digit number that differs for each i.
        // The utls member is left out when i % 7 == 0.
        out += "{\"type\":\"vless\",\"tag\":\"vless-" + n + "\",\"server\":\"node-" + n +
               ".example.net\",\"server_port\":443,\"uuid\":\"3f1c2a7e-0d4b-4e8a-9b6f-" +
               QByteArray::number(100000000000LL + i) +
               "\",\"flow\":\"xtls-rprx-vision\",\"tls\":{\"enabled\":true," + "\"server_name\":\"cdn-" + n +
               ".example.com\",\"reality\":{\"enabled\":true,\"public_key\":" +
               "\"Zq3jX0b1cVnK8sL2mP4rT6uW9yA1dF3gH5jK7lN9pQ\",\"short_id\":\"" + n + "\"}" +
               (i % 7 == 0 ? QByteArray()
                           : QByteArray(",\"utls\":{\"enabled\":true,\"fingerprint\":\"firefox\"}")) +
               "},\"packet_encoding\":\"xudp\"}";
        break;
    case 1:
        out +=
            "{\"type\":\"trojan\",\"tag\":\"trojan-" + n + "\",\"server\":\"node-" + n +
            ".example.net\",\"server_port\":8443,\"password\":\"UZXRYM_MCNEWY_" + n +
            "\",\"tls\":{\"enabled\":true,\"server_name\":\"node-" + n + ".example.net\",\"alpn\":[\"h2\"," +
            "\"http/1.1\"]},\"multiplex\":{\"enabled\":false,\"protocol\":\"smux\",\"max_connections\":4}}";
        break;
    case 2:
        out += "{\"type\":\"hysteria2\",\"tag\":\"hy2-" + n + "\",\"server\":\"node-" + n +
               ".example.net\",\"server_port\":443,\"up_mbps\":100,\"down_mbps\":500,\"password\":\"FEDLRU_"
               "YH9_" +
               n + "\",\"obfs\":{\"type\":\"salamander\",\"password\":\"o-" + n +
               "\"},\"tls\":{\"enabled\":true,\"server_name\":\"node-" + n + ".example.net\"}}";
        break;
    default:
        out += "{\"type\":\"direct\",\"tag\":\"direct-" + n +
               "\",\"bind_interface\":\"eth0\",\"tcp_fast_open\":" + (i % 2 ? "true" : "false") + "}";
        break;
    }
}

QByteArray generateConfig(qsizetype targetBytes)
{
    // Roughly: outbounds take 60%, route rules 25%, DNS servers and rules 15% of the bytes.
    const int outbounds = std::max<int>(8, int(targetBytes * 6 / 10 / 270));
    const int routeRules = std::max<int>(4, int(targetBytes * 25 / 100 / 120));
    const int dnsServers = std::max<int>(4, int(targetBytes * 8 / 100 / 90));
    const int dnsRules = std::max<int>(4, int(targetBytes * 7 / 100 / 70));

    QByteArray out;
    // One eighth extra because the sizes per item are estimates, so the buffer seldom has to grow
    // while appending.
    out.reserve(targetBytes + targetBytes / 8);
    out += "{\"log\":{\"level\":\"info\",\"timestamp\":true},";
    out += "\"inbounds\":[{\"type\":\"tun\",\"tag\":\"tun-in\",\"address\":[\"172.19.0.1/"
           "30\"],\"auto_route\":true,"
           "\"strict_route\":true,\"stack\":\"system\",\"sniff\":true,\"sniff_override_destination\":true,"
           "\"domain_strategy\":\"prefer_ipv4\"},{\"type\":\"mixed\",\"tag\":\"mixed-in\",\"listen\":\"127.0."
           "0.1\","
           "\"listen_port\":2080,\"sniff\":true}],";

    out += "\"outbounds\":[{\"type\":\"urltest\",\"tag\":\"auto\",\"outbounds\":[";
    // The urltest group lists at most 200 members. The min also keeps it to tags that exist when
    // there are fewer outbounds.
    for (int i = 0; i < std::min(outbounds, 200); ++i) {
        out += (i ? ",\"" : "\"") +
               QByteArray(i % 4 == 0   ? "vless-"
                          : i % 4 == 1 ? "trojan-"
                          : i % 4 == 2 ? "hy2-"
                                       : "direct-") +
               QByteArray::number(i) + "\"";
    }
    out += "],\"url\":\"https://www.gstatic.com/generate_204\",\"interval\":\"3m\",\"tolerance\":50},";
    out += "{\"type\":\"dns\",\"tag\":\"dns-out\"},{\"type\":\"block\",\"tag\":\"block\"},";
    // direct-3 always exists, because outbounds is at least 8 and index 3 is a direct outbound.
    out += "{\"type\":\"selector\",\"tag\":\"select\",\"outbounds\":[\"auto\",\"direct-3\"]}";
    for (int i = 0; i < outbounds; ++i) {
        out += ',';
        appendOutbound(out, i);
    }
    out += "],";

    out += "\"route\":{\"auto_detect_interface\":true,\"final\":\"auto\",\"rules\":[";
    for (int i = 0; i < routeRules; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i) {
            out += ',';
        }
        // Every fiftieth rule, the first included, sends DNS traffic to dns-out.
        if (i % 50 == 0) {
            out += "{\"protocol\":\"dns\",\"port\":[53,853],\"outbound\":\"dns-out\"}";
        } else {
            out +=
                "{\"domain_suffix\":[\"site-" + n + ".example.org\",\"cdn-" + n +
                ".example.org\"],\"ip_cidr\":[\"10." + QByteArray::number(i % 250) +
                ".0.0/16\"],\"outbound\":\"" +
                (i % 3 ? QByteArray("auto") : "direct-" + QByteArray::number((i * 4 + 3) % (outbounds - 1))) +
                "\"}";
        }
    }
    out += "]},";

    out += "\"dns\":{\"final\":\"dns-remote\",\"strategy\":\"prefer_ipv4\",\"servers\":[{\"type\":\"local\","
           "\"tag\":\"dns-local\"}";
    for (int i = 0; i < dnsServers; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The first server is tagged dns-remote, the name "final" refers to; the others are dns-1,
        // dns-2 and so on. Their kind alternates between udp and https.
        out += ",{\"type\":\"" + QByteArray(i % 2 ? "https" : "udp") + "\",\"tag\":\"dns-" +
               (i == 0 ? QByteArray("remote") : n) + "\",\"server\":\"" + QByteArray::number(1 + i % 200) +
               ".1.1." + QByteArray::number(i % 250) + "\",\"detour\":\"auto\"}";
    }
    out += "],\"rules\":[{\"outbound\":\"any\",\"server\":\"dns-local\"}";
    for (int i = 0; i < dnsRules; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i % 11 == 0) {
            // Names an outbound: becomes that outbound's domain resolver.
            out += ",{\"outbound\":\"trojan-" + QByteArray::number((i * 4 + 1) % outbounds) +
                   "\",\"server\":\"dns-" + QByteArray::number(1 + i % std::max(1, dnsServers - 1)) + "\"}";
        } else {
            out += ",{\"domain_suffix\":[\"zone-" + n + ".example.org\"],\"server\":\"dns-" +
                   QByteArray::number(1 + i % std::max(1, dnsServers - 1)) + "\"}";
        }
    }
    out += "]}}";
    return out;
}

// Many outbounds sharing one tag, and as many DNS rules naming it: each rule once walked every outbound
// of the tag.
QByteArray sharedTagConfig(qsizetype targetBytes)
{
    // About 120 bytes per outbound: 1500000 bytes gives 12500 outbounds and as many rules naming
    // "shared".
    const int count = std::max<int>(4, int(targetBytes / 120));
    QByteArray out = "{\"outbounds\":[";
    for (int i = 0; i < count; ++i) {
        out += (i ? "," : "") + QByteArray("{\"type\":\"trojan\",\"tag\":\"shared\",\"server\":\"node-") +
               QByteArray::number(i) + ".example.net\",\"server_port\":443}";
    }
    out += "],\"dns\":{\"servers\":[{\"type\":\"local\",\"tag\":\"dns-local\"}],\"rules\":[";
    for (int i = 0; i < count; ++i) {
        out += (i ? "," : "") + QByteArray("{\"outbound\":\"shared\",\"server\":\"dns-local\"}");
    }
    out += "]}}";
    return out;
}

double bestSeconds(int repetitions, const std::function<void()> &run)
{
    // Starting at infinity, the first run always replaces it; main makes repetitions at least 1.
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

void measure(const char *label, const QByteArray &config, int repetitions)
{
    const ConfigNormalizer normalizer;
    const ConfigValidator validator;
    // Every measured result adds to sink, which is checked at the end, so the work done in each
    // run has an observable use.
    qsizetype sink = 0;

    // Baseline: one strict parse and a compact write of the same bytes.
    const double baseline = bestSeconds(repetitions, [&] {
        const QJsonDocument document = QJsonDocument::fromJson(config);
        sink += document.toJson(QJsonDocument::Compact).size();
    });
    bool changed = false;
    // The path under test: migrate, then validate the migrated document. changed records whether
    // migration altered anything, printed as migrated or unchanged.
    const double pipeline = bestSeconds(repetitions, [&] {
        const ConfigNormalizer::Migrated migrated = normalizer.migrate(config);
        const SingBoxConfigSummary summary = validator.validate(migrated.document);
        changed = migrated.changed;
        sink += migrated.data.size() + summary.outboundTags.size();
    });
    // Variant that gets the migrated bytes and validates them, so validation parses them again.
    const double reparse = bestSeconds(repetitions, [&] {
        const QByteArray migrated = normalizer.normalize(config);
        sink += validator.validate(migrated).outboundTypes.size();
    });

    // Each ratio is a time over the baseline: 30 ms against 12 ms prints 2.50.
    std::printf("%-10s %8.2f MB  %-9s  migrate+validate %8.1f ms   parse+serialise %8.1f ms   ratio %5.2f"
                "   (validating the migrated bytes again: %8.1f ms, ratio %5.2f)\n",
                label, double(config.size()) / 1e6, changed ? "migrated" : "unchanged", pipeline * 1e3,
                baseline * 1e3, pipeline / baseline, reparse * 1e3, reparse / baseline);
    if (sink == 0) {
        std::printf("(nothing measured)\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An argument that is not a number reads as 0, and the max raises it to 1.
    const int repetitions = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    // Each size is measured twice: the generated input, then its migrated form.
    for (const qsizetype megabytes : {1, 10, 50}) {
        const QByteArray legacy = generateConfig(megabytes * 1000 * 1000);
        const QByteArray label = QByteArray::number(megabytes) + " MB";
        measure(label.constData(), legacy, repetitions);
        // The same configuration once migrated: the common case of a cached file.
        const QByteArray current = ConfigNormalizer().normalize(legacy);
        measure(label.constData(), current, repetitions);
        // Make sure the generated configuration is one the client accepts.
        ConfigValidator().validate(ConfigNormalizer().migrate(legacy).document);
    }
    const QByteArray shared = sharedTagConfig(1500 * 1000);
    const ConfigNormalizer normalizer;
    // Only migration is timed here, without validation.
    const double migration = bestSeconds(repetitions, [&] { normalizer.migrate(shared); });
    std::printf("%-10s %8.2f MB  one tag shared by every outbound: migrate %8.1f ms\n", "shared",
                shared.size() / 1e6, migration * 1e3);
    return 0;
}
