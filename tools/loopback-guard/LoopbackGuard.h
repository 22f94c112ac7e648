#pragma once

#include <string>
#include <vector>

// A process-wide fence for programs that must never reach beyond this machine (the test suite, the
// screenshot tool, the benches). The program that links it overrides the C library's socket entry points;
// once armed, these refuse anything but loopback (127.0.0.0/8, ::1, "localhost") and local sockets (Unix,
// netlink), and remember what was tried:
// - connect() to any other address, whatever made the socket: Qt's network manager and TCP sockets (every
//   proxy included), D-Bus;
// - sendto(), sendmsg() and sendmmsg() that name any other destination (datagrams; for sendmmsg(), any one
//   message refuses the whole call);
// - getaddrinfo() and gethostbyname*() of any name other than a loopback one or a numeric address, so a
//   host name is never sent to a resolver, not even to a local one that would pass it on;
// - reverse lookups, getnameinfo() (QHostInfo of an address) and gethostbyaddr*(), of any address but a
//   loopback one; getnameinfo() asked for the numeric host only looks nothing up and goes through;
// - res_query() and res_search() (also by their former names __res_query and __res_search) of any name at
//   all: they always ask the name server, even for "localhost".
// A refused call fails as the network being unreachable would (ENETUNREACH, EAI_NONAME, HOST_NOT_FOUND).
// Not covered: programs this one starts, raw system calls that bypass the C library, the C library's calls
// within itself (its resolver's sockets: hence the lookups are fenced by name), and the resolver's
// lower-level entries (res_nquery(), res_nsearch(), res_querydomain(), res_send() and the like).
namespace LoopbackGuard {

// From now on, refuse and record. Call it first in main().
void arm();
bool isArmed();
// What was refused since the last take, oldest first ("connect 192.0.2.1:443", "lookup example.com").
std::vector<std::string> takeRefused();
// Whether anything was refused since the guard was armed.
bool everRefused();

} // namespace LoopbackGuard
