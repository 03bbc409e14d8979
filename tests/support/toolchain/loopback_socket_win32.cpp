/*
 * Gives the loopback server its sockets through Winsock. Handles travel as std::intptr_t and
 * INVALID_SOCKET becomes -1, the failure value the server tests for. listenLoopback has to come
 * first, because it also starts Winsock for the process.
 */
#include "tests/support/toolchain/loopback_server.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace dm::testing::net {

std::intptr_t listenLoopback(std::uint16_t& port) {
    // The static runs WSAStartup once, even with several servers or threads, and keeps the result;
    // after a failure each later call returns -1 too.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) return -1;
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // Binding with port 0 lets the system choose a free port, which getsockname then reports.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return static_cast<std::intptr_t>(listener);
}

bool readable(std::intptr_t socket, int milliseconds) {
    WSAPOLLFD entry{static_cast<SOCKET>(socket), POLLRDNORM, 0};
    // A closed or failed connection also makes this true, so the caller goes on to receive and
    // learns of it there.
    return ::WSAPoll(&entry, 1, milliseconds) > 0;
}

std::intptr_t acceptConnection(std::intptr_t listener) {
    const SOCKET connection = ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
    return connection == INVALID_SOCKET ? -1 : static_cast<std::intptr_t>(connection);
}

long receive(std::intptr_t socket, char* buffer, std::size_t size) {
    // 0 means the client closed its side, a negative value an error.
    return ::recv(static_cast<SOCKET>(socket), buffer, static_cast<int>(size), 0);
}

bool sendAll(std::intptr_t socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One call may send less than asked, so the rest is sent in further rounds until a call
        // fails.
        const int now = ::send(static_cast<SOCKET>(socket), bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (now <= 0) return false;
        sent += static_cast<std::size_t>(now);
    }
    return true;
}

void closeSocket(std::intptr_t socket) { ::closesocket(static_cast<SOCKET>(socket)); }

} // namespace dm::testing::net
