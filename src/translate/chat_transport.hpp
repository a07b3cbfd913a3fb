#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/environment.hpp"
#include "ocr/ppocr/https_client.hpp"
#include "platform/system_proxy.hpp"

// One HTTP/1.1 or HTTPS exchange with a chat service over libcurl. The key travels as a bearer
// token only over HTTPS or to this machine, and never to another host a redirect names, so a
// typed "http://" address cannot leak it.
namespace brivanta::translate {

struct ChatClientOptions {
    platform::SystemProxy system_proxy;
    // When set, the only certificate authority trusted; otherwise the system's store.
    std::optional<std::filesystem::path> trusted_ca_file;
    // "host:port:address" entries answered without the name service (tests stand in for it).
    std::vector<std::string> resolved_hosts;
};

// The options of the program's own requests: the proxy of `environment`, the system's store.
ChatClientOptions chat_client_options(const core::Environment& environment);

struct HttpExchange {
    bool post = false;
    std::string url;
    std::string body;         // sent as "application/json" when `post`
    std::string api_key;      // trimmed; empty sends no Authorization
    std::chrono::seconds deadline{120};
};

// Where a successful reply's body goes: `on_body` returns false to stop the transfer;
// `keep_going` is polled while the exchange waits.
struct ReplyReader {
    std::function<bool(std::string_view content_type, std::string_view bytes)> on_body;
    std::function<bool()> keep_going = [] { return true; };
};

struct ExchangeOutcome {
    enum class Kind : std::uint8_t {
        completed,           // a status below 400; the body went to the reader
        stopped,             // the reader or `keep_going` ended it
        http_error,          // `status` and up to 16 KiB of the body (empty when not UTF-8)
        transport_failure,   // `failure` says what
        proxy_unusable,      // the proxy settings could not be read
        plain_http_refused,  // a key for a remote host over plain HTTP
    };
    Kind kind = Kind::completed;
    long status = 0;
    std::string error_body;
    ocr::ppocr::RequestFailure failure = ocr::ppocr::RequestFailure::Io;
};

ExchangeOutcome perform_exchange(const ChatClientOptions& options, const HttpExchange& exchange,
                                 const ReplyReader& reader);

// Whether the URL names this machine (localhost or a loopback address).
bool is_loopback_url(std::string_view url);

}  // namespace brivanta::translate
