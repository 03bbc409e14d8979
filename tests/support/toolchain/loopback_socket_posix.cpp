/*
 * Gives the loopback server its sockets through the POSIX calls. Descriptors travel as
 * std::intptr_t, with -1 for failure, so the server code is the same on each system. Sockets are
 * made close-on-exec, so programs the tests start do not inherit them.
 */
#include "tests/support/toolchain/loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace dm::testing::net {

std::intptr_t listenLoopback(std::uint16_t& port) {
    // A client that goes away mid-answer must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still 0, so the system picks a free port and getsockname reads it back; port is
    // set only on success.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

bool readable(std::intptr_t socket, int milliseconds) {
    pollfd entry{static_cast<int>(socket), POLLIN, 0};
    // A hang-up or an error also counts as readable, and the next receive then reports it. A
    // timeout or a failed poll gives false.
    return ::poll(&entry, 1, milliseconds) > 0;
}

std::intptr_t acceptConnection(std::intptr_t listener) {
    const int connection = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return connection < 0 ? -1 : connection;
}

long receive(std::intptr_t socket, char* buffer, std::size_t size) {
    // 0 means the client closed its side, -1 an error; handle() stops reading on both.
    return static_cast<long>(::recv(static_cast<int>(socket), buffer, size, 0));
}

bool sendAll(std::intptr_t socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, so the loop goes on from what was sent.
        const ssize_t now = ::send(static_cast<int>(socket), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (now <= 0) return false;
        sent += static_cast<std::size_t>(now);
    }
    return true;
}

void closeSocket(std::intptr_t socket) { ::close(static_cast<int>(socket)); }

} // namespace dm::testing::net
