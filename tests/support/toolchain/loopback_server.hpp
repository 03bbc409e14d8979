#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dm::testing {

/// How the server answers for one path.
enum class Answer {
    whole,       ///< the bytes, with their length
    truncated,   ///< the first half, announced as the whole answer
    closeMidway, ///< the whole length announced, half sent, connection closed
    stall,       ///< the whole length announced, half sent, then nothing until the server stops
};

/// A small HTTP server on 127.0.0.1 for download tests: serves bytes by path
/// (404 for any other), counts the GET requests of each path, and can answer
/// badly on purpose. Each connection gets one answer and is closed.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    /// "http://127.0.0.1:PORT"
    std::string address() const;

    void serve(const std::string& path, std::string bytes, Answer answer = Answer::whole);
    void answer(const std::string& path, Answer answer);

    /// GET requests of that path so far.
    int requests(const std::string& path) const;

    /// Holds every answer until release(); waitForRequest() tells when a
    /// request has arrived.
    void hold();
    void release();
    bool waitForRequest(const std::string& path, int milliseconds);

private:
    struct Resource {
        std::string bytes;
        Answer answer = Answer::whole;
    };

    void acceptLoop();
    void handle(std::intptr_t connection);
    void respond(std::intptr_t connection, const std::string& path);

    std::uint16_t port_ = 0; // before listener_, whose set-up fills it
    std::intptr_t listener_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Resource> resources_;
    std::map<std::string, int> requests_;
    bool held_ = false;
    bool stopping_ = false;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// The socket calls the server needs, one file per system.
namespace net {
std::intptr_t listenLoopback(std::uint16_t& port);
bool readable(std::intptr_t socket, int milliseconds);
std::intptr_t acceptConnection(std::intptr_t listener);
long receive(std::intptr_t socket, char* buffer, std::size_t size);
bool sendAll(std::intptr_t socket, const std::string& bytes);
void closeSocket(std::intptr_t socket);
} // namespace net

} // namespace dm::testing
