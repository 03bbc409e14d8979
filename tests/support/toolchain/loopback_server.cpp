/*
 * Runs one thread that accepts connections and one more for each connection, which reads a
 * request, answers it and closes the socket. The resources, the request counts and the two flags
 * are shared under mutex_. Waiting threads sleep on changed_, which is notified when a request is
 * counted, the hold ends or the server stops.
 */
#include "tests/support/toolchain/loopback_server.hpp"

#include <chrono>
#include <stdexcept>

namespace dm::testing {

// The thread starts only after listening has succeeded, so a throw leaves no thread to join.
LoopbackServer::LoopbackServer() : listener_(net::listenLoopback(port_)) {
    if (listener_ == -1) throw std::runtime_error("cannot listen on 127.0.0.1");
    acceptor_ = std::thread([this] { acceptLoop(); });
}

// The order matters: the flag and the notify free held and stalled answers, joining the acceptor
// first means connections_ can no longer grow during the loop, and the listener closes once nobody
// polls it.
LoopbackServer::~LoopbackServer() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    acceptor_.join();
    for (std::thread& connection : connections_) connection.join();
    net::closeSocket(listener_);
}

std::string LoopbackServer::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackServer::serve(const std::string& path, std::string bytes, Answer answer) {
    const std::lock_guard<std::mutex> lock(mutex_);
    resources_[path] = Resource{std::move(bytes), answer};
}

// A path not served before gets an empty resource here, so it is answered 200 with no bytes
// instead of 404.
void LoopbackServer::answer(const std::string& path, Answer answer) {
    const std::lock_guard<std::mutex> lock(mutex_);
    resources_[path].answer = answer;
}

int LoopbackServer::requests(const std::string& path) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = requests_.find(path);
    return found == requests_.end() ? 0 : found->second;
}

void LoopbackServer::hold() {
    const std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
}

void LoopbackServer::release() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
    }
    changed_.notify_all();
}

// Counts are never reset, so this returns true at once when the path was requested earlier; false
// means the time ran out.
bool LoopbackServer::waitForRequest(const std::string& path, int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [&] { return requests_.count(path) != 0; });
}

void LoopbackServer::acceptLoop() {
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
        }
        // The 50 ms limit lets the loop look at stopping_ again when no client comes.
        if (!net::readable(listener_, 50)) continue;
        const std::intptr_t connection = net::acceptConnection(listener_);
        if (connection == -1) continue;
        const std::lock_guard<std::mutex> lock(mutex_);
        connections_.emplace_back([this, connection] { handle(connection); });
    }
}

void LoopbackServer::handle(std::intptr_t connection) {
    std::string request;
    char buffer[4096];
    // Ends at the blank line after the headers, at 64 KiB, or after 5 seconds of silence, so a
    // silent client cannot block the destructor's join for good.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        if (!net::readable(connection, 5000)) break;
        const long got = net::receive(connection, buffer, sizeof buffer);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // "GET /path HTTP/1.1"
    const std::size_t space = request.find(' ');
    // For "GET /a HTTP/1.1" space is 3 and end is 6, so the path is the 2 characters from index 4.
    const std::size_t end = request.find(' ', space + 1);
    if (request.rfind("GET ", 0) == 0 && end != std::string::npos) {
        respond(connection, request.substr(space + 1, end - space - 1));
    }
    net::closeSocket(connection);
}

void LoopbackServer::respond(std::intptr_t connection, const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counted before the hold, so waitForRequest() sees a request whose answer is still held.
    ++requests_[path];
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_ || stopping_; });
    // Looked up after the hold, so serve() and answer() calls made meanwhile still count.
    const auto found = resources_.find(path);
    if (found == resources_.end()) {
        lock.unlock();
        net::sendAll(connection, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    // Copied because the lock is dropped before sending, and serve() may replace the entry then.
    const Resource resource = found->second;
    lock.unlock();

    const std::string& bytes = resource.bytes;
    const std::string half = bytes.substr(0, bytes.size() / 2);
    // With 10 bytes, truncated announces 5 and sends 5, while closeMidway and stall announce 10
    // and send 5.
    const std::size_t announced = resource.answer == Answer::truncated ? half.size() : bytes.size();
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             std::to_string(announced) + "\r\nConnection: close\r\n\r\n";
    if (resource.answer == Answer::whole) {
        net::sendAll(connection, head + bytes);
        return;
    }
    net::sendAll(connection, head + half);
    if (resource.answer == Answer::stall) {
        lock.lock();
        // Keeps the socket open, since handle() closes it as soon as this returns.
        changed_.wait(lock, [this] { return stopping_; });
    }
}

} // namespace dm::testing
