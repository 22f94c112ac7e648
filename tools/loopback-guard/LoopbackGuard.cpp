#include "LoopbackGuard.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

namespace {

std::atomic<bool> armed{false};
std::atomic<bool> refusedAny{false};
std::mutex refusedMutex;
std::vector<std::string> refusedCalls;

// The C library's own entry point of the same name.
template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

void refuse(std::string what)
{
    std::fprintf(stderr, "loopback guard: refused %s\n", what.c_str());
    refusedAny = true;
    const std::lock_guard lock(refusedMutex);
    refusedCalls.push_back(std::move(what));
}

// Which addresses stand for this machine depends on the use: connecting or sending to 0.0.0.0 or :: reaches
// this host on Linux, but a reverse lookup of them asks the name server like any other.
enum class Use { destination, reverseLookup };

bool isOwnV4(in_addr_t networkOrder, Use use)
{
    const std::uint32_t address = ntohl(networkOrder);
    return (address >> 24) == 127 || (use == Use::destination && address == INADDR_ANY);
}

bool isOwnAddress(const sockaddr *address, socklen_t length, Use use)
{
    if (address->sa_family == AF_INET) {
        return length >= sizeof(sockaddr_in) &&
               isOwnV4(reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr, use);
    }
    if (address->sa_family != AF_INET6 || length < sizeof(sockaddr_in6)) {
        return false;
    }
    const in6_addr &v6 = reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&v6) || (use == Use::destination && IN6_IS_ADDR_UNSPECIFIED(&v6))) {
        return true;
    }
    in_addr_t mapped;
    std::memcpy(&mapped, v6.s6_addr + 12, sizeof(mapped));
    return IN6_IS_ADDR_V4MAPPED(&v6) && isOwnV4(mapped, use);
}

bool isLocal(const sockaddr *address, socklen_t length)
{
    if (!address || length < sizeof(sa_family_t)) {
        return true;
    }
    switch (address->sa_family) {
    case AF_UNSPEC:
    case AF_UNIX:
    case AF_NETLINK:
        return true;
    default:
        return isOwnAddress(address, length, Use::destination);
    }
}

// The address alone, in numeric form.
std::string hostText(const sockaddr *address)
{
    char text[INET6_ADDRSTRLEN] = "?";
    if (address->sa_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, text, sizeof(text));
        return text;
    }
    if (address->sa_family == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr, text,
                    sizeof(text));
        return text;
    }
    return "an address of family " + std::to_string(address->sa_family);
}

// The address with its port.
std::string describe(const sockaddr *address)
{
    if (address->sa_family == AF_INET) {
        return hostText(address) + ':' +
               std::to_string(ntohs(reinterpret_cast<const sockaddr_in *>(address)->sin_port));
    }
    if (address->sa_family == AF_INET6) {
        return '[' + hostText(address) +
               "]:" + std::to_string(ntohs(reinterpret_cast<const sockaddr_in6 *>(address)->sin6_port));
    }
    return hostText(address);
}

// True when the call may go on; otherwise records it as verb and the address.
bool allowDestination(const char *verb, const sockaddr *address, socklen_t length)
{
    if (!armed || isLocal(address, length)) {
        return true;
    }
    refuse(std::string(verb) + ' ' + describe(address));
    errno = ENETUNREACH;
    return false;
}

// The name of an address beyond loopback is asked of the name server.
bool allowReverseLookup(const sockaddr *address, socklen_t length)
{
    // Only Internet addresses are looked up; the C library answers or turns down the others by itself.
    const bool internet = address && length >= sizeof(sa_family_t) &&
                          (address->sa_family == AF_INET || address->sa_family == AF_INET6);
    if (!armed || !internet || isOwnAddress(address, length, Use::reverseLookup)) {
        return true;
    }
    refuse("reverse lookup " + hostText(address));
    return false;
}

// The same for an address given as its bytes and family, as gethostbyaddr() takes it.
bool allowReverseLookup(const void *bytes, socklen_t size, int family)
{
    sockaddr_storage address{};
    address.ss_family = sa_family_t(family);
    if (family == AF_INET && size >= sizeof(in_addr)) {
        std::memcpy(&reinterpret_cast<sockaddr_in &>(address).sin_addr, bytes, sizeof(in_addr));
    } else if (family == AF_INET6 && size >= sizeof(in6_addr)) {
        std::memcpy(&reinterpret_cast<sockaddr_in6 &>(address).sin6_addr, bytes, sizeof(in6_addr));
    } else {
        // No address of a size the C library looks up: it turns the call down by itself.
        return true;
    }
    return allowReverseLookup(reinterpret_cast<const sockaddr *>(&address), sizeof(address));
}

// Names that never leave the machine: loopback names and numeric addresses (which are not looked up;
// connecting to them is checked on its own).
bool isLocalName(const char *name)
{
    if (!name) {
        return true;
    }
    std::string_view text(name);
    if (text.ends_with('.')) {
        text.remove_suffix(1);
    }
    if (text == "localhost" || text.ends_with(".localhost") || text == "ip6-localhost" ||
        text == "ip6-loopback") {
        return true;
    }
    in_addr v4;
    in6_addr v6;
    return ::inet_aton(name, &v4) != 0 || ::inet_pton(AF_INET6, name, &v6) == 1;
}

bool allowLookup(const char *name)
{
    if (!armed || isLocalName(name)) {
        return true;
    }
    refuse(std::string("lookup ") + name);
    return false;
}

// The resolver's query functions send every name to the name server, loopback names too: none may pass.
bool allowResolverQuery(const char *name)
{
    if (!armed) {
        return true;
    }
    refuse(std::string("resolver query ") + (name ? name : "(none)"));
    h_errno = HOST_NOT_FOUND;
    return false;
}

// How the reentrant host lookups report a name or address that was not found.
int notFound(hostent **result, int *error)
{
    *result = nullptr;
    *error = HOST_NOT_FOUND;
    return 0;
}

hostent *notFound()
{
    h_errno = HOST_NOT_FOUND;
    return nullptr;
}

} // namespace

namespace LoopbackGuard {

void arm()
{
    armed = true;
}

bool isArmed()
{
    return armed;
}

std::vector<std::string> takeRefused()
{
    const std::lock_guard lock(refusedMutex);
    return std::exchange(refusedCalls, {});
}

bool everRefused()
{
    return refusedAny;
}

} // namespace LoopbackGuard

extern "C" {

// The resolver's former names, which <resolv.h> no longer declares.
int __res_query(const char *name, int queryClass, int type, unsigned char *answer, int size) noexcept;
int __res_search(const char *name, int queryClass, int type, unsigned char *answer, int size) noexcept;

int connect(int socket, const sockaddr *address, socklen_t length)
{
    static const auto real = next<int (*)(int, const sockaddr *, socklen_t)>("connect");
    if (!allowDestination("connect", address, length)) {
        return -1;
    }
    return real(socket, address, length);
}

ssize_t sendto(int socket, const void *buffer, size_t size, int flags, const sockaddr *address,
               socklen_t length)
{
    static const auto real =
        next<ssize_t (*)(int, const void *, size_t, int, const sockaddr *, socklen_t)>("sendto");
    if (!allowDestination("send to", address, length)) {
        return -1;
    }
    return real(socket, buffer, size, flags, address, length);
}

ssize_t sendmsg(int socket, const msghdr *message, int flags)
{
    static const auto real = next<ssize_t (*)(int, const msghdr *, int)>("sendmsg");
    if (message && !allowDestination("send to", static_cast<const sockaddr *>(message->msg_name),
                                     message->msg_namelen)) {
        return -1;
    }
    return real(socket, message, flags);
}

int sendmmsg(int socket, mmsghdr *messages, unsigned int count, int flags)
{
    static const auto real = next<int (*)(int, mmsghdr *, unsigned int, int)>("sendmmsg");
    for (unsigned int i = 0; messages && i < count; ++i) {
        const msghdr &message = messages[i].msg_hdr;
        if (!allowDestination("send to", static_cast<const sockaddr *>(message.msg_name),
                              message.msg_namelen)) {
            return -1;
        }
    }
    return real(socket, messages, count, flags);
}

int getaddrinfo(const char *node, const char *service, const addrinfo *hints, addrinfo **result)
{
    static const auto real =
        next<int (*)(const char *, const char *, const addrinfo *, addrinfo **)>("getaddrinfo");
    const bool numericOnly = hints && (hints->ai_flags & AI_NUMERICHOST);
    if (!numericOnly && !allowLookup(node)) {
        return EAI_NONAME;
    }
    return real(node, service, hints, result);
}

hostent *gethostbyname(const char *name)
{
    static const auto real = next<hostent *(*)(const char *)>("gethostbyname");
    return allowLookup(name) ? real(name) : notFound();
}

hostent *gethostbyname2(const char *name, int family)
{
    static const auto real = next<hostent *(*)(const char *, int)>("gethostbyname2");
    return allowLookup(name) ? real(name, family) : notFound();
}

int gethostbyname_r(const char *name, hostent *entry, char *buffer, size_t size, hostent **result, int *error)
{
    static const auto real =
        next<int (*)(const char *, hostent *, char *, size_t, hostent **, int *)>("gethostbyname_r");
    if (!allowLookup(name)) {
        return notFound(result, error);
    }
    return real(name, entry, buffer, size, result, error);
}

int gethostbyname2_r(const char *name, int family, hostent *entry, char *buffer, size_t size,
                     hostent **result, int *error)
{
    static const auto real =
        next<int (*)(const char *, int, hostent *, char *, size_t, hostent **, int *)>("gethostbyname2_r");
    if (!allowLookup(name)) {
        return notFound(result, error);
    }
    return real(name, family, entry, buffer, size, result, error);
}

int getnameinfo(const sockaddr *address, socklen_t length, char *host, socklen_t hostSize, char *service,
                socklen_t serviceSize, int flags)
{
    static const auto real =
        next<int (*)(const sockaddr *, socklen_t, char *, socklen_t, char *, socklen_t, int)>("getnameinfo");
    // A numeric host asks nobody.
    const bool namesHost = host && hostSize > 0 && !(flags & NI_NUMERICHOST);
    if (namesHost && !allowReverseLookup(address, length)) {
        return EAI_NONAME;
    }
    return real(address, length, host, hostSize, service, serviceSize, flags);
}

hostent *gethostbyaddr(const void *address, socklen_t size, int family)
{
    static const auto real = next<hostent *(*)(const void *, socklen_t, int)>("gethostbyaddr");
    return allowReverseLookup(address, size, family) ? real(address, size, family) : notFound();
}

int gethostbyaddr_r(const void *address, socklen_t size, int family, hostent *entry, char *buffer,
                    size_t bufferSize, hostent **result, int *error)
{
    static const auto real =
        next<int (*)(const void *, socklen_t, int, hostent *, char *, size_t, hostent **, int *)>(
            "gethostbyaddr_r");
    if (!allowReverseLookup(address, size, family)) {
        return notFound(result, error);
    }
    return real(address, size, family, entry, buffer, bufferSize, result, error);
}

// Since glibc 2.34 these live in the C library; programs built against older headers call them by their
// former names, __res_query and __res_search, which are the same functions.
int res_query(const char *name, int queryClass, int type, unsigned char *answer, int size) noexcept
{
    static const auto real = next<int (*)(const char *, int, int, unsigned char *, int)>("res_query");
    return allowResolverQuery(name) ? real(name, queryClass, type, answer, size) : -1;
}

int res_search(const char *name, int queryClass, int type, unsigned char *answer, int size) noexcept
{
    static const auto real = next<int (*)(const char *, int, int, unsigned char *, int)>("res_search");
    return allowResolverQuery(name) ? real(name, queryClass, type, answer, size) : -1;
}

int __res_query(const char *name, int queryClass, int type, unsigned char *answer, int size) noexcept
{
    return res_query(name, queryClass, type, answer, size);
}

int __res_search(const char *name, int queryClass, int type, unsigned char *answer, int size) noexcept
{
    return res_search(name, queryClass, type, answer, size);
}

} // extern "C"
