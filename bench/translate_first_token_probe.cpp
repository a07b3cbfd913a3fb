// Time from a chat service sending the first token of a streamed reply to the translation run
// handing the partial text to the window's channel, over a loopback HTTP/1.1 connection: the
// engine's share of "the first words show up at once" (anchor: at most 30 ms). A server thread
// here answers each request with the event-stream headers, waits 60 ms as a model would, then
// sends one token, notes the time and ends the stream.
//   lumetra_translate_first_token_bench [runs]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "translate/translation_run.hpp"

namespace {

using Clock = std::chrono::steady_clock;
// Steady-clock ticks, written by the server thread and read by main. One slot is enough because
// main joins each run before it starts the next request.
std::atomic<Clock::rep> token_sent{0};

// send may take just part of the text, so the loop goes on from done. MSG_NOSIGNAL turns a closed
// peer into an error result instead of a SIGPIPE that would end the process.
void send_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
    }
}

// Takes one connection per run, one after the other, and returns after the last, which lets main
// join the thread.
void serve(int listener, int runs) {
    for (int i = 0; i < runs; ++i) {
        const int fd = ::accept(listener, nullptr, nullptr);
        std::string request;
        char buffer[8192];
        while (true) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, static_cast<std::size_t>(got));
            // A request may arrive in several pieces. With the blank line at offset 150 and a body
            // of 80 bytes it is complete at 150 + 4 + 80 = 234 bytes.
            const auto head = request.find("\r\n\r\n");
            if (head == std::string::npos) continue;
            const auto length = request.find("Content-Length: ");
            // The searched text is 16 characters long, and stoul stops at the line end after the
            // digits.
            const std::size_t body = length == std::string::npos ? 0 : std::stoul(request.substr(length + 16));
            if (request.size() >= head + 4 + body) break;
        }
        // With no length given, the reply ends when the connection closes. Sending the headers
        // ahead keeps connecting and reading the request out of the measured time.
        send_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        // Stored before the send, so the client cannot see the token while an older stamp is still
        // in place.
        token_sent = Clock::now().time_since_epoch().count();
        send_all(fd, "data: {\"choices\":[{\"delta\":{\"content\":\"HELLO\"}}]}\n\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        send_all(fd, "data: {\"choices\":[{\"delta\":{\"content\":\" THERE\"},\"finish_reason\":\"stop\"}]}\n\ndata: [DONE]\n\n");
        ::close(fd);
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace brivanta;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so bind picks a free one, and getsockname reads it back for the service
    // address.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 4);
    socklen_t size = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    std::thread server(serve, listener, runs);
    const translate::TranslationService service{
        "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/v1", "m", "de", ""};

    std::vector<double> latencies;
    for (int i = 0; i < runs; ++i) {
        auto [sender, receiver] = core::Channel<std::string>::make(core::Channel<std::string>::kUnbounded);
        std::thread run([&, sink = translate::PartialTextSink(std::move(sender))]() mutable {
            (void)translate::translate_text_streaming({}, service, "hello there", sink);
        });
        while (true) {
            auto partial = receiver.receive(std::chrono::seconds(10));
            if (!partial) break;
            // Empty partial texts are passed over, and the first one with content ends the wait.
            if (partial->empty()) continue;
            const auto shown = Clock::now().time_since_epoch().count();
            // Both stamps come from the same steady clock, so they can be subtracted across
            // threads.
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::duration(shown - token_sent)).count());
            break;
        }
        run.join();
    }
    server.join();
    ::close(listener);
    if (latencies.empty()) return 1;
    std::ranges::sort(latencies);
    std::printf("first token to window channel over %zu runs: median %.2f ms, p95 %.2f ms, max %.2f ms (anchor 30 ms)\n",
                latencies.size(), latencies[latencies.size() / 2], latencies[latencies.size() * 95 / 100],
                latencies.back());
    // For 50 samples the index is 50 * 95 / 100 = 47, the 48th smallest. The exit code is 0 when
    // that value is within 30 ms.
    return latencies[latencies.size() * 95 / 100] <= 30.0 ? 0 : 1;
}
