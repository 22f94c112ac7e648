#include "LoopbackGuard.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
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

bool isLoopbackV4(in_addr_t networkOrder)
{
    const std::uint32_t address = ntohl(networkOrder);
    // 0.0.0.0 reaches this host on Linux.
    return (address >> 24) == 127 || address == 0;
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
    case AF_INET:
        return length >= sizeof(sockaddr_in) &&
               isLoopbackV4(reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr);
    case AF_INET6: {
        if (length < sizeof(sockaddr_in6)) {
            return false;
        }
        const in6_addr &v6 = reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&v6) || IN6_IS_ADDR_UNSPECIFIED(&v6)) {
            return true;
        }
        in_addr_t mapped;
        std::memcpy(&mapped, v6.s6_addr + 12, sizeof(mapped));
        return IN6_IS_ADDR_V4MAPPED(&v6) && isLoopbackV4(mapped);
    }
    default:
        return false;
    }
}

std::string describe(const sockaddr *address)
{
    char text[INET6_ADDRSTRLEN] = "?";
    if (address->sa_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof(text));
        return std::string(text) + ':' + std::to_string(ntohs(v4->sin_port));
    }
    if (address->sa_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof(text));
        return '[' + std::string(text) + "]:" + std::to_string(ntohs(v6->sin6_port));
    }
    return "an address of family " + std::to_string(address->sa_family);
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
    if (!allowLookup(name)) {
        h_errno = HOST_NOT_FOUND;
        return nullptr;
    }
    return real(name);
}

int gethostbyname_r(const char *name, hostent *entry, char *buffer, size_t size, hostent **result, int *error)
{
    static const auto real =
        next<int (*)(const char *, hostent *, char *, size_t, hostent **, int *)>("gethostbyname_r");
    if (!allowLookup(name)) {
        *result = nullptr;
        *error = HOST_NOT_FOUND;
        return 0;
    }
    return real(name, entry, buffer, size, result, error);
}

} // extern "C"
