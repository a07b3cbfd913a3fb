#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "platform/system_proxy.hpp"

namespace brivanta::ocr::ppocr {

// An HTTP proxy as the HTTPS client uses it. SOCKS proxies and PAC scripts are not supported.
// The user name and password are secrets: no message ever contains them or the address.
struct DownloadProxy {
    std::string host;
    std::uint16_t port = 80;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::string no_proxy; // hosts reached without the proxy, in the client's list syntax
};

// The proxy of the system settings, nothing for a direct connection, or an error that names no
// address or credential.
core::Result<std::optional<DownloadProxy>> choose_download_proxy(const platform::SystemProxy& system);

// "[scheme://][user:password@]host[:port]" with only "http" usable and port 80 by default.
std::optional<DownloadProxy> parse_proxy_address(std::string_view text);

// The lookup itself: host and port to numeric addresses in resolver order. A temporary failure
// of the name service (the resolver said "try again") is marked so that `is_temporary_lookup_failure`
// lets a download retry it.
using HostLookup = std::function<core::Result<std::vector<std::string>>(const std::string& host,
                                                                        const std::string& port)>;
core::Result<std::vector<std::string>> system_host_lookup(const std::string& host,
                                                          const std::string& port);

core::Error temporary_lookup_failure();
bool is_temporary_lookup_failure(const core::Error& error);

// Resolves "host:port" on a short-lived thread, at most four at a time, waiting at most 3 s; an IP
// address is returned without a lookup. A lookup given up on keeps its place until it returns.
core::Result<std::vector<std::string>>
resolve_download_host(std::string_view host_port, const HostLookup& lookup = system_host_lookup);

} // namespace brivanta::ocr::ppocr
