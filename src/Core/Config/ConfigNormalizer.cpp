/*
 * Rewrites members of a JSON configuration that have moved or gone. It parses the data, caches
 * each outbound's type, and then runs three fixed steps: uTLS for REALITY vless outbounds, inbound
 * sniffing moved to route rules, and dns outbounds replaced by hijack-dns rules. After that it
 * turns DNS rules naming an outbound into domain resolvers, or else infers a default resolver from
 * a local DNS server. Every step edits one shared Work and sets its changed flag. Only when
 * something changed are the outbounds written back and the root serialized; otherwise the input
 * bytes and document are returned as they came.
 */
#include "Core/Config/ConfigNormalizer.h"

#include "Core/Config/JsonParseError.h"
#include "Core/Config/RealityOutbound.h"
#include "Core/Utilities/Json.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QSet>

namespace {

using namespace Qt::StringLiterals;

bool isNonEmptyString(const QJsonValue &value)
{
    return value.isString() && !value.toString().isEmpty();
}

// Values that are not strings never match, so a missing member counts as a mismatch.
bool isString(const QJsonValue &value, QLatin1StringView text)
{
    return value.isString() && value.toString() == text;
}

// Anything not an object, a missing member included, reads as an empty object that callers can
// insert into and write back.
QJsonObject objectOrEmpty(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

// The working state shared by the steps: the root, the outbounds and whether anything was rewritten.
struct Work
{
    // Outbounds are edited in the separate array below and are only put back into root at the end
    // of migrate.
    QJsonObject root;
    QJsonArray outbounds;
    // The "type" of each outbound when it is a string, else a null string; read once, since no step
    // changes a type and large configurations hold many outbounds.
    QList<QString> types;
    // If no step sets this, migrate returns the input bytes instead of reserializing.
    bool changed = false;
};

// REALITY "vless" outbounds need a uTLS block with a fingerprint.
void addUtlsToRealityOutbounds(Work &work)
{
    // types is index-aligned with outbounds, so types.at(i) is the type of outbounds.at(i); the
    // DNS step keeps that alignment by filtering both together.
    for (qsizetype i = 0; i < work.outbounds.size(); ++i) {
        if (work.types.at(i) != "vless"_L1) {
            continue;
        }
        // QJsonObject members are values, so an edited tls block has to be reinserted into the
        // outbound and then into the array, which the touched branch does.
        QJsonObject outbound = work.outbounds.at(i).toObject();
        std::optional<QJsonObject> realityBlock = realityTLS(outbound);
        if (!realityBlock) {
            continue;
        }
        QJsonObject &tls = *realityBlock;
        QJsonObject utls = objectOrEmpty(tls.value("utls"_L1));
        bool touched = false;
        // An existing non-empty fingerprint is kept, and only a missing or empty one becomes
        // chrome; enabled is forced to true unless it already is.
        if (!Json::isTrue(utls.value("enabled"_L1))) {
            utls.insert("enabled"_L1, true);
            touched = true;
        }
        if (!isNonEmptyString(utls.value("fingerprint"_L1))) {
            utls.insert("fingerprint"_L1, "chrome"_L1);
            touched = true;
        }
        // Only an outbound that gained something is rewritten, so an already complete one does not
        // mark the work changed.
        if (touched) {
            tls.insert("utls"_L1, utls);
            outbound.insert("tls"_L1, tls);
            work.outbounds.replace(i, outbound);
            work.changed = true;
        }
    }
}

// Inbound sniffing members moved to route rules.
void moveInboundSniffingToRoute(Work &work)
{
    // A missing inbounds member, or one for which arrayOfObjects gives nothing, leaves both
    // inbounds and route untouched.
    std::optional<QJsonArray> inbounds = Json::arrayOfObjects(work.root.value("inbounds"_L1));
    if (!inbounds) {
        return;
    }
    bool sniffRequested = false;
    bool overrideRequested = false;
    bool touchedAny = false;
    for (qsizetype i = 0; i < inbounds->size(); ++i) {
        QJsonObject inbound = inbounds->at(i).toObject();
        bool touched = false;
        // Only a true sniff is removed and asks for a sniff rule; a false sniff stays, while the
        // override, timeout and domain_strategy members are removed whatever their value.
        if (Json::isTrue(inbound.value("sniff"_L1))) {
            inbound.remove("sniff"_L1);
            sniffRequested = true;
            touched = true;
        }
        const auto overrideIt = inbound.constFind("sniff_override_destination"_L1);
        if (overrideIt != inbound.constEnd()) {
            // The override member is dropped in any case, but only a true value asks for a resolve
            // rule.
            overrideRequested = overrideRequested || Json::isTrue(*overrideIt);
            inbound.remove("sniff_override_destination"_L1);
            touched = true;
        }
        for (const auto key : {"sniff_timeout"_L1, "domain_strategy"_L1}) {
            if (inbound.contains(key)) {
                inbound.remove(key);
                touched = true;
            }
        }
        if (touched) {
            inbounds->replace(i, inbound);
            touchedAny = true;
        }
    }
    if (touchedAny) {
        work.root.insert("inbounds"_L1, *inbounds);
        work.changed = true;
    }
    // Requests are pooled across all inbounds, so two sniffing inbounds still yield a single sniff
    // rule.
    if (!sniffRequested && !overrideRequested) {
        return;
    }
    QJsonObject route = objectOrEmpty(work.root.value("route"_L1));
    const QJsonArray oldRules = Json::arrayOfObjects(route.value("rules"_L1)).value_or(QJsonArray());
    QJsonArray rules;
    // New rules go in front of the existing ones, sniff before resolve: old rules [A] with both
    // flags set become [sniff, resolve, A].
    if (sniffRequested) {
        rules.append(QJsonObject{{"action"_L1, "sniff"_L1}});
    }
    if (overrideRequested) {
        rules.append(QJsonObject{{"action"_L1, "resolve"_L1}});
    }
    for (const QJsonValue &rule : oldRules) {
        rules.append(rule);
    }
    route.insert("rules"_L1, rules);
    // No changed flag is set here, because reaching this point means an inbound was touched, which
    // already set it.
    work.root.insert("route"_L1, route);
}

// "dns" outbounds are gone; the rules that sent traffic to them hijack DNS instead.
void replaceDnsOutboundsWithHijack(Work &work)
{
    // Only string tags are collected; a dns outbound without a tag is still removed, but no rule
    // can name it.
    QSet<QString> dnsTags;
    for (qsizetype i = 0; i < work.outbounds.size(); ++i) {
        if (work.types.at(i) == "dns"_L1) {
            const QJsonValue tag = work.outbounds.at(i).toObject().value("tag"_L1);
            if (tag.isString()) {
                dnsTags.insert(tag.toString());
            }
        }
    }
    if (dnsTags.isEmpty()) {
        return;
    }
    // Outbounds and types are rebuilt together so that later steps still find them index-aligned.
    QJsonArray kept;
    QList<QString> keptTypes;
    for (qsizetype i = 0; i < work.outbounds.size(); ++i) {
        if (work.types.at(i) != "dns"_L1) {
            kept.append(work.outbounds.at(i));
            keptTypes.append(work.types.at(i));
        }
    }
    work.outbounds = kept;
    work.types = keptTypes;
    work.changed = true;

    const QJsonValue routeValue = work.root.value("route"_L1);
    // An absent or empty route has no rules to redirect, but the dns outbounds are already gone.
    if (!routeValue.isObject() || routeValue.toObject().isEmpty()) {
        return;
    }
    QJsonObject route = routeValue.toObject();
    std::optional<QJsonArray> rules = Json::arrayOfObjects(route.value("rules"_L1));
    if (!rules) {
        return;
    }
    for (qsizetype i = 0; i < rules->size(); ++i) {
        QJsonObject rule = rules->at(i).toObject();
        const QJsonValue target = rule.value("outbound"_L1);
        // A rule aimed at a removed dns outbound loses its outbound and becomes a hijack-dns
        // action; rules for other outbounds stay as they are.
        if (target.isString() && dnsTags.contains(target.toString())) {
            rule.remove("outbound"_L1);
            rule.insert("action"_L1, "hijack-dns"_L1);
            rules->replace(i, rule);
        }
    }
    route.insert("rules"_L1, *rules);
    const QJsonValue final = route.value("final"_L1);
    // A final that named a removed dns outbound is removed, leaving the route without a final.
    if (final.isString() && dnsTags.contains(final.toString())) {
        route.remove("final"_L1);
    }
    work.root.insert("route"_L1, route);
}

} // namespace

// Untyped outbounds accept a resolver, while block, dns, selector and urltest outbounds never get
// one, so DNS rules aimed at their tags change nothing on them.
bool ConfigNormalizer::outboundAcceptsDomainResolver(const QJsonObject &outbound)
{
    const QJsonValue type = outbound.value("type"_L1);
    if (!type.isString()) {
        return true;
    }
    const QString text = type.toString();
    return text != "block"_L1 && text != "dns"_L1 && text != "selector"_L1 && text != "urltest"_L1;
}

// A server tagged local-dns wins wherever it sits in the list. Otherwise the first server of type
// local decides: its tag if that is non-empty, else no resolver, even when a later local server
// has a tag.
std::optional<QJsonObject> ConfigNormalizer::inferredLocalDomainResolver(const QJsonObject &dns)
{
    if (dns.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QJsonArray> servers = Json::arrayOfObjects(dns.value("servers"_L1));
    if (!servers || servers->isEmpty()) {
        return std::nullopt;
    }
    for (const QJsonValue &server : *servers) {
        if (isString(server.toObject().value("tag"_L1), "local-dns"_L1)) {
            return QJsonObject{{"server"_L1, "local-dns"_L1}};
        }
    }
    for (const QJsonValue &value : *servers) {
        const QJsonObject server = value.toObject();
        if (isString(server.value("type"_L1), "local"_L1)) {
            const QJsonValue tag = server.value("tag"_L1);
            if (isNonEmptyString(tag)) {
                return QJsonObject{{"server"_L1, tag}};
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Gives back the original bytes and document with false when the data is not a JSON object, has no
// usable outbounds, or needs no change.
ConfigNormalizer::Migrated ConfigNormalizer::migrate(const QByteArray &data) const
{
    const QJsonDocument document = parseJsonDocument(data);
    if (!document.isObject()) {
        return {data, document, false};
    }
    Work work{document.object(), {}, {}, false};
    std::optional<QJsonArray> outbounds = Json::arrayOfObjects(work.root.value("outbounds"_L1));
    if (!outbounds) {
        return {data, document, false};
    }
    work.outbounds = std::move(*outbounds);
    work.types.reserve(work.outbounds.size());
    for (const QJsonValue &outbound : std::as_const(work.outbounds)) {
        const QJsonValue type = outbound.toObject().value("type"_L1);
        work.types.append(type.isString() ? type.toString() : QString());
    }

    // The DNS-rule conversion below indexes work.outbounds as these steps leave it, with the dns
    // outbounds already removed.
    addUtlsToRealityOutbounds(work);
    moveInboundSniffingToRoute(work);
    replaceDnsOutboundsWithHijack(work);

    // DNS rules that name an outbound become domain resolvers on the route or on the outbounds.
    bool dnsRulesConverted = false;
    const QJsonValue dnsValue = work.root.value("dns"_L1);
    if (dnsValue.isObject() && !dnsValue.toObject().isEmpty()) {
        QJsonObject dns = dnsValue.toObject();
        if (std::optional<QJsonArray> rules = Json::arrayOfObjects(dns.value("rules"_L1))) {
            // Tag to positions of the outbounds that may carry a resolver; built on first need so that
            // many rules over many outbounds stay linear.
            std::optional<QHash<QString, QList<qsizetype>>> byTag;
            QJsonArray kept;
            for (const QJsonValue &ruleValue : std::as_const(*rules)) {
                const QJsonObject rule = ruleValue.toObject();
                const QJsonValue server = rule.value("server"_L1);
                const QJsonValue target = rule.value("outbound"_L1);
                // A rule is converted only when both server and outbound are non-empty strings;
                // any other rule stays in dns.rules unchanged.
                if (!isNonEmptyString(server) || !isNonEmptyString(target)) {
                    kept.append(ruleValue);
                    continue;
                }
                dnsRulesConverted = true;
                const QJsonObject resolver{{"server"_L1, server}};
                const QString targetTag = target.toString();
                // The tag any sets route.default_domain_resolver, but only the first such rule
                // counts and an existing default is never overwritten.
                if (targetTag == "any"_L1) {
                    QJsonObject route = objectOrEmpty(work.root.value("route"_L1));
                    if (!route.contains("default_domain_resolver"_L1)) {
                        route.insert("default_domain_resolver"_L1, resolver);
                        work.root.insert("route"_L1, route);
                    }
                    continue;
                }
                if (!byTag) {
                    byTag.emplace();
                    for (qsizetype i = 0; i < work.outbounds.size(); ++i) {
                        const QJsonObject outbound = work.outbounds.at(i).toObject();
                        const QJsonValue tag = outbound.value("tag"_L1);
                        if (tag.isString() && outboundAcceptsDomainResolver(outbound)) {
                            (*byTag)[tag.toString()].append(i);
                        }
                    }
                }
                // The first rule for a tag leaves every outbound of it with a resolver, so later rules for
                // it have nothing left to do: taken out, many rules over one shared tag stay linear.
                for (const qsizetype i : byTag->take(targetTag)) {
                    QJsonObject outbound = work.outbounds.at(i).toObject();
                    // An outbound that already has a domain_resolver keeps it. For example, rules
                    // with server A and then server B, both for tag proxy, leave proxy with A,
                    // since the first take() emptied that tag.
                    if (!outbound.contains("domain_resolver"_L1)) {
                        outbound.insert("domain_resolver"_L1, resolver);
                        work.outbounds.replace(i, outbound);
                    }
                }
            }
            // When every rule was converted, the rules member is removed instead of being left as
            // an empty array.
            if (dnsRulesConverted) {
                if (kept.isEmpty()) {
                    dns.remove("rules"_L1);
                } else {
                    dns.insert("rules"_L1, kept);
                }
                work.root.insert("dns"_L1, dns);
                work.changed = true;
            }
        }
    }

    // Without converted DNS rules, a local DNS server becomes the route's default resolver.
    if (!dnsRulesConverted) {
        // This fallback runs only when no DNS rule was converted, and it still never overwrites an
        // existing default_domain_resolver.
        const QJsonValue dns = work.root.value("dns"_L1);
        if (dns.isObject()) {
            if (const std::optional<QJsonObject> resolver = inferredLocalDomainResolver(dns.toObject())) {
                QJsonObject route = objectOrEmpty(work.root.value("route"_L1));
                if (!route.contains("default_domain_resolver"_L1)) {
                    route.insert("default_domain_resolver"_L1, *resolver);
                    work.root.insert("route"_L1, route);
                    work.changed = true;
                }
            }
        }
    }

    if (!work.changed) {
        return {data, document, false};
    }
    // Outbounds were edited apart from root, so they must be written back before the document and
    // the bytes are built.
    work.root.insert("outbounds"_L1, work.outbounds);
    QJsonDocument migrated(work.root);
    QByteArray bytes = Json::compactSorted(work.root);
    return {std::move(bytes), std::move(migrated), true};
}

QByteArray ConfigNormalizer::normalize(const QByteArray &data) const
{
    // Only the bytes of migrate are kept, and they are the input itself when nothing changed.
    return migrate(data).data;
}
