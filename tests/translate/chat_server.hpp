/*
 * Two pipes tie the server to the object: one brings back the port it listens on, the other is
 * held open for as long as the server should run. Once the constructor returns, tests build
 * endpoints and client options from that port and read requests back from a log in a temporary
 * directory. The destructor closes the held pipe, which tells the server to exit.
 */
#pragma once

// Starts the chat test server (peers/chat_test_server.cpp) for one test and reads its log.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/process.hpp"
#include "support/temp_data_dir.hpp"
#include "translate/chat_transport.hpp"

namespace brivanta::translate {

class ChatServer {
public:
    enum class Scheme { http, https };

    explicit ChatServer(Scheme scheme = Scheme::http) : scheme_(scheme) {
        int input[2], output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0) throw std::runtime_error("pipe");
        platform::SpawnOptions options;
        options.program = testing::test_peer_path("chat_test_server");
        options.arguments = {"--log", log_path().string()};
        // The server writes ca.pem here before it prints its port, so the file exists by the time
        // the constructor returns and options() can name it.
        if (scheme == Scheme::https) options.arguments.insert(options.arguments.end(), {"--tls", dir_.path().string()});
        options.standard_input = input[0];
        options.standard_output = output[1];
        auto process = platform::Process::spawn(options);
        ::close(input[0]);
        ::close(output[1]);
        if (!process) throw std::runtime_error("chat server did not start");
        process_.emplace(std::move(*process));
        keep_alive_ = input[1];
        // Waits for the port line, which the server prints only once it is listening, so no
        // connection retry is needed. If the server exits first, the line stays empty and
        // std::stoi throws.
        std::string line;
        char c;
        while (::read(output[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(output[0]);
        port_ = std::stoi(line);
    }
    ~ChatServer() {
        ::close(keep_alive_);
        (void)process_->wait(5000);
    }

    // The endpoint of a behaviour, as a service profile names it.
    std::string endpoint(const std::string& scenario, const std::string& host = "127.0.0.1") const {
        return std::string(scheme_ == Scheme::https ? "https" : "http") + "://" + host + ":" + std::to_string(port_) +
               "/" + scenario + "/v1";
    }

    ChatClientOptions options() const {
        ChatClientOptions options;
        if (scheme_ == Scheme::https) options.trusted_ca_file = dir_.path() / "ca.pem";
        // The DeepSeek host, as its rules apply by host name, answered by this server.
        options.resolved_hosts = {"api.deepseek.com:" + std::to_string(port_) + ":127.0.0.1"};
        return options;
    }

    // Reads the file afresh on each call; a log not yet created gives an empty list.
    std::vector<nlohmann::json> log() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(log_path());
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    // Waits (up to 10 s, polling) until the log holds `count` lines.
    std::vector<nlohmann::json> wait_for_log(std::size_t count) const {
        for (int i = 0; i < 1000; ++i) {
            auto lines = log();
            if (lines.size() >= count) return lines;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // On timeout this returns whatever is there instead of failing, so callers must check the
        // size before indexing.
        return log();
    }

private:
    std::filesystem::path log_path() const { return dir_.path() / "requests.log"; }

    Scheme scheme_;
    // Holds the log and, for HTTPS, the certificates. The destructor waits for the process in its
    // body, before this member is destroyed.
    testing::TempDataDir dir_;
    std::optional<platform::Process> process_;
    // Write end of the server's standard input; nothing is ever written to it.
    int keep_alive_ = -1;
    int port_ = 0;
};

}  // namespace brivanta::translate
