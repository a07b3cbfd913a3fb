/*
 * Chooses the HTTP proxy for downloads from the system settings and resolves download hosts to
 * numeric addresses. choose_download_proxy checks the environment values and hands the first
 * non-empty one to parse_proxy_address, which splits it by hand. Separately, resolve_download_host
 * answers IP addresses itself and otherwise runs the lookup on a detached thread that reports back
 * over a channel. The state shared between calls is a counter of running lookups: a slot is taken
 * before the thread starts and given back by the thread, or by the caller if the thread cannot
 * start.
 */
#include "ocr/ppocr/download_proxy.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unicode/ustring.h>

#include <atomic>
#include <chrono>
#include <system_error>

#include "core/channel.hpp"
#include "core/named_thread.hpp"
#include "ocr/ocr_error.hpp"

namespace brivanta::ocr::ppocr {

namespace {

using core::ErrorKind;

constexpr unsigned kMaxLookups = 4;
// Limits only how long the caller waits; the resolver is not interrupted when this runs out.
constexpr auto kLookupWait = std::chrono::seconds(3);

// Asks ICU for the converted length without giving it a buffer. Well-formed text then ends in
// U_BUFFER_OVERFLOW_ERROR, which counts as success here, and empty text passes with a success
// status. Malformed bytes give a different error.
bool valid_utf8(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<std::int32_t>(text.size()),
                  &status);
    return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

bool is_blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

// Accepts decimal digits only, so a sign or a space gives nothing. The five-digit limit keeps the
// value at 99999 or below, so it cannot overflow before the range check: "08080" gives 8080, while
// "0" and "70000" are refused.
std::optional<std::uint16_t> parse_port(std::string_view digits) {
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

bool host_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '-' || c == '_';
}

std::atomic<unsigned>& lookups_in_flight() {
    static std::atomic<unsigned> count{0};
    return count;
}

// Raises the counter only while it is below the limit; adding first and checking afterwards could
// overshoot it. A failed compare_exchange_weak reloads current, so the loop tests the limit again
// with the latest count. Each slot taken must be matched by exactly one fetch_sub.
bool take_lookup_slot() {
    auto& count = lookups_in_flight();
    unsigned current = count.load();
    while (current < kMaxLookups) {
        if (count.compare_exchange_weak(current, current + 1)) return true;
    }
    return false;
}

core::Error lookup_error(ErrorKind kind, const char* zh) { return ocr_error(kind, zh); }

// The detail a lookup failure carries when the name service asked to be tried again.
constexpr int kTemporaryLookupFailure = 1;

// Splits "host:port" or "[v6]:port"; nothing when there is no port.
std::optional<std::pair<std::string, std::string>> split_host_port(std::string_view text) {
    // The last colon starts the port, so an IPv6 host keeps its own colons: "[::1]:443" becomes
    // "::1" and "443". The brackets are removed because inet_pton does not accept them.
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return std::pair{std::string(host), std::string(text.substr(colon + 1))};
}

std::optional<std::string> numeric_address(const std::string& host) {
    // Only the parse status matters and the binary form is discarded. An in6_addr is larger than
    // an IPv4 address, so one buffer serves both calls.
    unsigned char buffer[sizeof(in6_addr)];
    if (inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1)
        return host;
    return std::nullopt;
}

} // namespace

std::optional<DownloadProxy> parse_proxy_address(std::string_view text) {
    if (const auto scheme_end = text.find("://"); scheme_end != std::string_view::npos) {
        if (text.substr(0, scheme_end) != "http") return std::nullopt;
        text.remove_prefix(scheme_end + 3);
    }
    DownloadProxy proxy;
    // The last '@' ends the credentials and the first ':' inside them ends the user name, so a
    // password may contain both characters: "u:p@q:r@proxy:3128" gives user "u" and password
    // "p@q:r". Without a colon the password stays unset, which differs from the empty password of
    // "u:".
    if (const auto at = text.rfind('@'); at != std::string_view::npos) {
        const std::string_view credentials = text.substr(0, at);
        const auto colon = credentials.find(':');
        proxy.user = std::string(credentials.substr(0, colon));
        if (colon != std::string_view::npos)
            proxy.password = std::string(credentials.substr(colon + 1));
        text.remove_prefix(at + 1);
    }
    std::string_view host = text;
    // A bracketed host keeps its brackets in proxy.host, and only a port may follow them. Without
    // brackets the first ':' ends the host.
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = text.substr(0, close + 1);
        text.remove_prefix(close + 1);
        if (!text.empty() && text.front() != ':') return std::nullopt;
    } else {
        host = text.substr(0, text.find(':'));
        text.remove_prefix(host.size());
    }
    // What is left here begins with ':'. A colon without digits is refused rather than read as the
    // default port.
    if (!text.empty()) {
        const auto port = parse_port(text.substr(1));
        if (!port) return std::nullopt;
        proxy.port = *port;
    }
    if (host.empty()) return std::nullopt;
    for (char c : host) {
        if (!host_character(c) && c != '[' && c != ']' && c != ':') return std::nullopt;
    }
    proxy.host = std::string(host);
    return proxy;
}

core::Result<std::optional<DownloadProxy>> choose_download_proxy(const platform::SystemProxy& system) {
    // Every set value must be readable, even one after the value that would be chosen.
    for (const auto& variable : system.variables) {
        if (variable.value && !valid_utf8(*variable.value))
            return ocr_error(ErrorKind::bad_input, "OCR 环境代理编码无效；代理地址和凭据未记录");
    }
    for (const auto& variable : system.variables) {
        // An empty variable counts as unset and the next one is tried. The first non-empty one
        // decides: if it is unusable the call fails, and does not fall back to a later variable or
        // to a direct connection.
        if (!variable.value || variable.value->empty()) continue;
        const std::string& value = *variable.value;
        if (is_blank(value) || value.starts_with("socks")) {
            return ocr_error(ErrorKind::bad_input,
                             "OCR 环境代理无效或使用了未支持的 SOCKS 协议；请配置 HTTP 代理");
        }
        // The parser knows no path, so "proxy:3128/" would pass "3128/" to parse_port and be
        // refused if the slash stayed.
        std::string_view address = value;
        while (address.ends_with('/')) address.remove_suffix(1);
        auto proxy = parse_proxy_address(address);
        if (!proxy)
            return ocr_error(ErrorKind::bad_input, "OCR 环境代理格式无效；代理地址和凭据未记录");
        proxy->no_proxy = system.no_proxy.value_or("");
        return std::optional<DownloadProxy>(std::move(*proxy));
    }
    return std::optional<DownloadProxy>();
}

core::Result<std::vector<std::string>> system_host_lookup(const std::string& host,
                                                          const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    // Only this status gets the retry mark; the other failures below are returned without it.
    if (status == EAI_AGAIN) return std::unexpected(temporary_lookup_failure());
    if (status != 0 || !found) return lookup_error(ErrorKind::io, "OCR DNS 解析失败");
    std::vector<std::string> addresses;
    // An address that cannot be formatted is skipped, and the call fails only when none remains.
    // NI_NUMERICHOST makes getnameinfo return digits instead of doing a reverse lookup.
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        char text[NI_MAXHOST];
        if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0,
                        NI_NUMERICHOST) == 0)
            addresses.emplace_back(text);
    }
    freeaddrinfo(found);
    if (addresses.empty()) return lookup_error(ErrorKind::io, "OCR DNS 解析失败");
    return addresses;
}

core::Error temporary_lookup_failure() {
    return lookup_error(ErrorKind::io, "OCR DNS 解析失败").with_detail(kTemporaryLookupFailure);
}

bool is_temporary_lookup_failure(const core::Error& error) {
    return error.kind() == ErrorKind::io && error.detail() == kTemporaryLookupFailure;
}

core::Result<std::vector<std::string>> resolve_download_host(std::string_view host_port,
                                                             const HostLookup& lookup) {
    const auto parts = split_host_port(host_port);
    if (!parts) return lookup_error(ErrorKind::bad_input, "OCR DNS 解析失败");
    // This comes before the slot is taken, so an IP address still resolves while four lookups are
    // hanging.
    if (auto address = numeric_address(parts->first))
        return std::vector<std::string>{std::move(*address)};
    if (!take_lookup_slot()) return lookup_error(ErrorKind::busy, "OCR DNS 解析并发已达上限");

    // The thread may outlive this call after a timeout, so its lambda holds its own copies of the
    // lookup, host and port and refers to nothing on this stack.
    auto [answer, receiver] = core::Channel<core::Result<std::vector<std::string>>>::make();
    try {
        // Detached: a lookup the caller gave up on keeps its slot until the resolver returns, so
        // at most four resolver threads can ever hang.
        core::NamedThread("brivanta-asset-dns",
                          [sender = std::move(answer), lookup, host = parts->first,
                           port = parts->second](core::CancelToken) -> core::Result<void> {
                              // The slot comes back however the lookup ends, a throw included.
                              struct SlotRelease {
                                  ~SlotRelease() { lookups_in_flight().fetch_sub(1); }
                              } release;
                              sender.send(lookup(host, port));
                              return core::ok();
                          })
            .detach();
    } catch (const std::system_error&) {
        // The lambda did not run, so no SlotRelease exists to return the slot. Without this line
        // each failed start would lower the limit for the rest of the process.
        lookups_in_flight().fetch_sub(1);
        return lookup_error(ErrorKind::io, "OCR DNS 解析线程无法启动");
    }
    auto outcome = receiver.receive(kLookupWait);
    if (outcome) return std::move(*outcome);
    if (outcome.error().kind() == ErrorKind::timeout)
        return lookup_error(ErrorKind::timeout, "OCR DNS 解析超时");
    return lookup_error(ErrorKind::io, "OCR DNS 解析线程提前结束");
}

} // namespace brivanta::ocr::ppocr
