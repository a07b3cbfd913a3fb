// A chat-completions service on 127.0.0.1 for the translation tests: prints its port, then
// answers until its standard input closes. The first path segment picks the behaviour:
//   whole, stream        a reply (whole JSON or server-sent events) holding the source with its
//                        ASCII letters upper-cased, markers and digits untouched
//   cut-marker           a stream that ends inside the first marker, without its end event
//   slow                 a stream that never ends (one event every 50 ms) until the client leaves
//   status-NNN           HTTP NNN with an error body that echoes the Authorization header
//   redirect             307 to the same request of "whole" under the host name "localhost"
// The picture path "/ait/api/picture/translate" answers by the request's "appid": "slow" holds the
// reply until the client leaves, "code-NNN" gives that error code with the message "x", "http-502"
// an HTML error page, anything else the picture sent, back as a data URL in the URL-safe alphabet
// with line breaks.
// "…/models" answers a model list. Every request is logged to the log file as one JSON line
// (method, path, authorization or null, body); a stream the client closed logs {"closed": path}.
// With --tls DIR it serves HTTPS with a certificate of a test authority written to DIR/ca.pem.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/https_test_server.hpp"

namespace {

std::mutex log_lock;
std::string log_path;
int port = 0;
SSL_CTX* tls_context = nullptr;

void log_line(const nlohmann::json& line) {
    std::lock_guard guard(log_lock);
    std::ofstream(log_path, std::ios::app) << line.dump() << "\n";
}

// One accepted connection, plain or TLS.
class Connection {
public:
    explicit Connection(int fd) : fd_(fd) {
        if (tls_context) {
            tls_ = SSL_new(tls_context);
            SSL_set_fd(tls_, fd);
            if (SSL_accept(tls_) != 1) ok_ = false;
        }
    }
    ~Connection() {
        if (tls_) {
            SSL_shutdown(tls_);
            SSL_free(tls_);
        }
        ::close(fd_);
    }
    bool ok() const { return ok_; }
    long read(char* buffer, std::size_t size) {
        if (tls_) return SSL_read(tls_, buffer, static_cast<int>(size));
        return ::recv(fd_, buffer, size, 0);
    }
    bool write(const std::string& text) {
        if (tls_) return SSL_write(tls_, text.data(), static_cast<int>(text.size())) > 0;
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }

private:
    int fd_;
    SSL* tls_ = nullptr;
    bool ok_ = true;
};

std::string upper_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The "translation" of a prompt: the source of a plain prompt, or the cells of a cells prompt.
std::string translate_prompt(const std::string& prompt) {
    const std::string open = "【源文】\n", close = "\n\n【约束要求】";
    if (const auto at = prompt.find(open); at != std::string::npos) {
        const auto start = at + open.size();
        return upper_ascii(prompt.substr(start, prompt.find(close, start) - start));
    }
    const auto payload = nlohmann::json::parse(prompt.substr(prompt.find("\n\n") + 2), nullptr, false);
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    if (payload.is_object() && payload.contains("cells")) {
        for (const auto& cell : payload["cells"])
            cells.push_back({{"id", cell["id"]}, {"text", upper_ascii(cell["text"].get<std::string>())}});
    }
    return nlohmann::ordered_json{{"cells", cells}}.dump();
}

std::string event(const nlohmann::json& chunk) { return "data: " + chunk.dump() + "\n\n"; }

nlohmann::json delta(const std::string& content) {
    return {{"id", "x"}, {"choices", {{{"index", 0}, {"delta", {{"content", content}}}}}}};
}

// Pieces of about four bytes, never splitting a character.
std::vector<std::string> pieces(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = std::min(at + 4, text.size());
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

void reply_with(Connection& connection, int status, const std::string& type, const std::string& text,
                const std::string& extra = "") {
    connection.write("HTTP/1.1 " + std::to_string(status) + " Test\r\nContent-Type: " + type +
                     "\r\nContent-Length: " + std::to_string(text.size()) + "\r\n" + extra +
                     "Connection: close\r\n\r\n" + text);
}

void answer_picture(Connection& connection, const std::string& path, const nlohmann::json& request) {
    const std::string app_id = request.is_object() ? request.value("appid", "") : "";
    if (app_id == "slow") {
        char byte;
        const auto start = std::chrono::steady_clock::now();
        while (connection.read(&byte, 1) > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        }
        log_line({{"closed", path}});
        return;
    }
    if (app_id.starts_with("code-")) {
        reply_with(connection, 200, "application/json",
                   R"({"error_code":)" + app_id.substr(5) + R"(,"error_msg":" x "})");
        return;
    }
    if (app_id == "http-502") {
        reply_with(connection, 502, "text/html", "<html>bad gateway</html>");
        return;
    }
    std::string content = request["content"].get<std::string>();
    for (char& c : content) c = c == '+' ? '-' : c == '/' ? '_' : c;
    for (std::size_t at = 76; at < content.size(); at += 77) content.insert(at, "\n");
    const nlohmann::json reply = {{"error_code", "0"},
                                  {"paste_img", ""},
                                  {"data", {{"paste_img", "data:image/jpeg;base64," + content}}}};
    reply_with(connection, 200, "application/json", reply.dump());
}

void answer(Connection& connection) {
    std::string request;
    char buffer[8192];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const long got = connection.read(buffer, sizeof buffer);
        if (got <= 0) return;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    const auto head_end = request.find("\r\n\r\n");
    const std::string head = request.substr(0, head_end);
    std::string body = request.substr(head_end + 4);
    nlohmann::json authorization = nullptr;
    std::size_t length = 0;
    for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
        const std::string line = head.substr(at + 2, head.find("\r\n", at + 2) - at - 2);
        const std::string lower = [&] {
            std::string l = line;
            for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return l;
        }();
        if (lower.starts_with("authorization:")) authorization = line.substr(line.find(':') + 2);
        if (lower.starts_with("content-length:")) length = std::stoul(line.substr(line.find(':') + 1));
    }
    while (body.size() < length) {
        const long got = connection.read(buffer, sizeof buffer);
        if (got <= 0) return;
        body.append(buffer, static_cast<std::size_t>(got));
    }
    const auto method_end = head.find(' ');
    const std::string method = head.substr(0, method_end);
    const std::string path = head.substr(method_end + 1, head.find(' ', method_end + 1) - method_end - 1);
    log_line({{"method", method}, {"path", path}, {"authorization", authorization}, {"body", body}});

    const std::string scenario = path.substr(1, path.find('/', 1) - 1);
    if (path == "/ait/api/picture/translate") {
        answer_picture(connection, path, nlohmann::json::parse(body, nullptr, false));
        return;
    }
    const auto reply = [&](int status, const std::string& type, const std::string& text, const std::string& extra = "") {
        reply_with(connection, status, type, text, extra);
    };
    if (scenario.starts_with("status-")) {
        const nlohmann::json error = {
            {"error", {{"message", "refused for " + (authorization.is_null() ? std::string("nobody")
                                                                             : authorization.get<std::string>())}}}};
        reply(std::stoi(scenario.substr(7)), "application/json", error.dump());
        return;
    }
    if (path.ends_with("/models")) {
        reply(200, "application/json",
              R"({"data":[{"id":"model-a"},{"id":"model-a"},{"name":"model-b"},{"id":" "},{"id":7}]})");
        return;
    }
    if (scenario == "redirect") {
        const std::string target = "http://localhost:" + std::to_string(port) + "/whole" + path.substr(9);
        reply(307, "text/plain", "", "Location: " + target + "\r\n");
        return;
    }
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    const std::string prompt =
        parsed.is_discarded() ? std::string() : parsed["messages"][0]["content"].get<std::string>();
    const std::string translated = translate_prompt(prompt);
    if (scenario == "whole") {
        const nlohmann::json completion = {
            {"choices", {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", translated}}}, {"finish_reason", "stop"}}}}};
        reply(200, "application/json", completion.dump());
        return;
    }
    if (!connection.write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; charset=utf-8\r\n"
                          "Cache-Control: no-cache\r\nConnection: close\r\n\r\n: opening comment\n\n"))
        return;
    if (scenario == "slow") {
        while (connection.write(event(delta("·")))) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        log_line({{"closed", path}});
        return;
    }
    if (scenario == "cut-marker") {
        const auto marker = translated.find("__LM_KEEP_");
        connection.write(event(delta(translated.substr(0, marker + 6))));
        return;
    }
    for (const auto& piece : pieces(translated)) connection.write(event(delta(piece)));
    connection.write(event({{"choices", {{{"index", 0}, {"delta", nlohmann::json::object()}, {"finish_reason", "stop"}}}}}));
    connection.write(event({{"choices", nlohmann::json::array()}, {"usage", {{"total_tokens", 3}}}}));
    connection.write("data:[DONE]\n\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    std::string tls_dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--log") log_path = argv[i + 1];
        if (option == "--tls") tls_dir = argv[i + 1];
    }
    brivanta::testing::Identity authority;
    brivanta::testing::Identity server;
    if (!tls_dir.empty()) {
        authority = brivanta::testing::make_identity("Chat test authority", nullptr);
        server = brivanta::testing::make_identity("127.0.0.1", &authority);
        brivanta::testing::write_certificate(authority, tls_dir + "/ca.pem");
        tls_context = brivanta::testing::server_tls_context(server);
    }
    const auto [listener, listening_port] = brivanta::testing::listen_on_loopback();
    port = listening_port;
    std::cout << port << std::endl;
    // The test holds our standard input; its end (the test finished or died) ends the server.
    std::thread([] {
        char byte;
        while (::read(0, &byte, 1) > 0) {
        }
        std::_Exit(0);
    }).detach();
    while (true) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        std::thread([fd] {
            Connection connection(fd);
            if (connection.ok()) answer(connection);
        }).detach();
    }
}
