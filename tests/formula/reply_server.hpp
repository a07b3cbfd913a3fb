/*
 * The constructor binds a loopback socket and starts one thread, which accepts connections in
 * turn, reads a request to its declared length, records the body and then writes the reply. Tests
 * call endpoint() and bodies() from their own thread, so the recorded bodies sit behind the lock;
 * the reply text and port are set before the thread starts and do not change afterwards.
 * Destruction ends the accept loop and waits for the thread.
 */
#pragma once

// A chat service on 127.0.0.1 inside the test: it answers every request with one canned reply and
// keeps the request bodies it read.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace brivanta::formula {

class ReplyServer {
public:
    // `content_type` empty sends no Content-Type header.
    ReplyServer(std::string content_type, std::string body)
        : content_type_(std::move(content_type)), body_(std::move(body)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed, so the port is 0 and the kernel picks a free one; getsockname below reads back
        // which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("reply server did not start");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ReplyServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }

    std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1"; }

    std::vector<std::string> bodies() const {
        const std::lock_guard guard(lock_);
        return bodies_;
    }

private:
    void serve() {
        for (;;) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) return;
            answer(connection);
            ::close(connection);
        }
    }

    void answer(int connection) {
        std::string request;
        char buffer[65536];
        std::size_t head_end = std::string::npos;
        // Searches the whole request after each read, since the blank line that ends the head may
        // be split between two reads.
        while ((head_end = request.find("\r\n\r\n")) == std::string::npos) {
            const auto got = ::read(connection, buffer, sizeof buffer);
            if (got <= 0) return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        std::size_t length = 0;
        std::string head = request.substr(0, head_end);
        // Header names ignore case, so the search below needs one spelling; the body is taken from
        // the untouched request.
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (const auto at = head.find("content-length:"); at != std::string::npos) {
            // The name with its colon is 15 characters, and stoul skips the space before the
            // number.
            length = std::stoul(head.substr(at + 15));
        }
        // The reads above may already have brought in part or all of the body.
        std::string body = request.substr(head_end + 4);
        while (body.size() < length) {
            const auto got = ::read(connection, buffer, sizeof buffer);
            if (got <= 0) return;
            body.append(buffer, static_cast<std::size_t>(got));
        }
        {
            const std::lock_guard guard(lock_);
            // Recorded before the reply goes out, so a client that has its answer will find its
            // body in bodies().
            bodies_.push_back(body);
        }
        std::string reply = "HTTP/1.1 200 OK\r\n";
        if (!content_type_.empty()) reply += "Content-Type: " + content_type_ + "\r\n";
        reply += "Content-Length: " + std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
        for (std::size_t sent = 0; sent < reply.size();) {
            const auto wrote = ::write(connection, reply.data() + sent, reply.size() - sent);
            if (wrote <= 0) return;
            sent += static_cast<std::size_t>(wrote);
        }
    }

    std::string content_type_;
    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex lock_;
    std::vector<std::string> bodies_;
    std::thread thread_;
};

}  // namespace brivanta::formula
