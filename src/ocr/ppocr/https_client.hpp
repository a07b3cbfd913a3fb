#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "ocr/ppocr/download_proxy.hpp"

namespace brivanta::ocr::ppocr {

// Failure classes of one request, by the names messages show. `Http` is an error status; the
// others are transport failures.
enum class RequestFailure {
    InvalidUrl,
    UnknownScheme,
    Dns,
    InsecureRequestHttpsOnly,
    ConnectionFailed,
    TooManyRedirects,
    BadStatus,
    BadHeader,
    Io,
    InvalidProxyUrl,
    ProxyConnect,
    ProxyUnauthorized,
    Http,
};

std::string_view request_failure_name(RequestFailure failure);

struct RequestError {
    RequestFailure failure;
    // A refused, reset or cut connection, or a name service that asked to be tried again: may
    // well succeed when tried again.
    bool transient = false;
};

// What a failed `get` carries for its caller to branch on: the failure class and whether to
// try again (kept in the error's detail).
RequestError request_error(const core::Error& error);

struct HttpsClientOptions {
    std::optional<DownloadProxy> proxy;
    // When set, the only certificate authority trusted; otherwise the system's store.
    std::optional<std::filesystem::path> trusted_ca_file;
    // The name service behind `resolve_download_host` (tests stand in for the system's).
    HostLookup host_lookup = system_host_lookup;
};

// What a request hands its body to. `on_body` returns false to stop the transfer (the request
// then ends with `Io`; the caller knows why). `keep_going` is polled while waiting for data.
struct BodySink {
    std::function<bool(std::span<const char>)> on_body;
    std::function<bool()> keep_going;
};

// HTTPS only (TLS 1.2 or later, certificates verified), redirects followed up to 5 times and only
// to HTTPS, connect timeout 3 s, 5 s without progress on the socket fails the request. Host names
// go through `resolve_download_host`. Safe to share between threads: each request has its own
// transfer.
class HttpsClient {
public:
    explicit HttpsClient(HttpsClientOptions options);

    // A failure is an `io` error naming its class; `request_error` reads the class back.
    core::Result<void> get(std::string_view url, std::optional<std::string_view> range,
                           const BodySink& sink) const;

private:
    HttpsClientOptions options_;
};

} // namespace brivanta::ocr::ppocr
