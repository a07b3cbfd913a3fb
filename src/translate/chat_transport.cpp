/*
 * Sends one HTTP request through libcurl and sorts what happened into one ExchangeOutcome.
 * perform_exchange turns away unusable URLs, unreadable proxy settings and a key bound for plain
 * HTTP that is_loopback_url does not accept, all before it creates a handle. It then sets the
 * handle up and blocks in easy_perform, while libcurl calls on_write and on_progress. These two
 * share a Transfer on perform_exchange's stack: they feed the reader, keep the start of an error
 * body and note a stop. Afterwards perform_exchange reads those notes, in a fixed order, to choose
 * the outcome.
 */
#include "translate/chat_transport.hpp"

#include <memory>

#include "core/utf8.hpp"
#include "ocr/ppocr/curl_transfer.hpp"
#include "ocr/ppocr/download_proxy.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::translate {

namespace {

using ocr::ppocr::CurlText;
using ocr::ppocr::RequestFailure;

constexpr long kConnectTimeoutSeconds = 15;
constexpr long kReadTimeoutSeconds = 60;
constexpr long kMaxRedirects = 5;
constexpr std::size_t kErrorBodyBytes = 16384;
constexpr const char* kUserAgent = "Lumetra/0.4.18";

struct UrlParts {
    std::string scheme;
    std::string host;
};

// libcurl is opened at the first request, so that no start of a program that merely could
// translate loads it and the TLS stack behind it.
const ocr::ppocr::CurlLibrary* curl_functions() {
    const auto library = ocr::ppocr::curl_library();
    // The reason for a failed open is dropped here; perform_exchange reports null as
    // RequestFailure::Io.
    return library ? *library : nullptr;
}

std::optional<UrlParts> url_parts(std::string_view url) {
    const ocr::ppocr::CurlLibrary* curl = curl_functions();
    if (curl == nullptr) return std::nullopt;
    std::unique_ptr<CURLU, ocr::ppocr::UrlDeleter> parsed(curl->url(), ocr::ppocr::UrlDeleter{curl});
    // url_set needs a null-terminated string, which a view does not promise. With flags 0 libcurl
    // refuses a URL without a scheme, such as "localhost/v1".
    const std::string text(url);
    if (!parsed || curl->url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
    CurlText scheme(curl), host(curl);
    if (curl->url_get(parsed.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK ||
        curl->url_get(parsed.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK)
        return std::nullopt;
    return UrlParts{scheme.text, host.text};
}

// Reaches both callbacks through their user pointer. It owns none of its pointers; what they point
// to outlives easy_perform.
struct Transfer {
    const ocr::ppocr::CurlLibrary* curl;
    const ReplyReader* reader;
    CURL* easy;
    long status = 0;
    std::string error_body;
    bool stopped = false;
};

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // The callback is not told the status, which decides where the bytes go, so it asks at each
    // chunk.
    transfer->curl->easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &transfer->status);
    if (transfer->status >= 400) {
        // This cannot wrap below zero, because reaching the limit ends the transfer. With 16000
        // bytes held and 1000 arriving, 384 are kept and 0 is returned, which libcurl takes as a
        // write error.
        const std::size_t room = kErrorBodyBytes - transfer->error_body.size();
        transfer->error_body.append(data, std::min(room, bytes));
        return transfer->error_body.size() < kErrorBodyBytes ? bytes : 0;
    }
    // Stays null when the reply has no Content-Type; the reader then gets an empty string. Chunks
    // follow the network, so one may end inside a line or a character.
    const char* type = nullptr;
    transfer->curl->easy_getinfo(transfer->easy, CURLINFO_CONTENT_TYPE, &type);
    if (transfer->reader->on_body(type ? type : "", {data, bytes})) return bytes;
    transfer->stopped = true;
    return 0;
}

// Lets a silent server be abandoned, since on_write runs only when bytes arrive. A nonzero return
// makes libcurl abort.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->reader->keep_going()) return 0;
    transfer->stopped = true;
    return 1;
}

ExchangeOutcome ended(ExchangeOutcome::Kind kind, long status = 0) {
    ExchangeOutcome outcome;
    outcome.kind = kind;
    outcome.status = status;
    return outcome;
}

// In outcomes of the other kinds `failure` keeps its default Io and carries no meaning.
ExchangeOutcome failure(RequestFailure kind) {
    ExchangeOutcome outcome = ended(ExchangeOutcome::Kind::transport_failure);
    outcome.failure = kind;
    return outcome;
}

}  // namespace

ChatClientOptions chat_client_options(const core::Environment& environment) {
    return {platform::system_proxy(environment), std::nullopt, {}};
}

bool is_loopback_url(std::string_view url) {
    const auto parts = url_parts(url);
    // A URL that cannot be parsed counts as remote, the answer that keeps a key back.
    if (!parts) return false;
    const std::string_view host = parts->host;
    return host == "localhost" || host == "[::1]" || host == "::1" || host.starts_with("127.");
}

ExchangeOutcome perform_exchange(const ChatClientOptions& options, const HttpExchange& exchange,
                                 const ReplyReader& reader) {
    const ocr::ppocr::CurlLibrary* curl = curl_functions();
    if (curl == nullptr) return failure(RequestFailure::Io);
    const auto parts = url_parts(exchange.url);
    if (!parts) return failure(RequestFailure::InvalidUrl);
    if (parts->scheme != "https" && parts->scheme != "http") return failure(RequestFailure::UnknownScheme);
    if (!exchange.api_key.empty() && parts->scheme == "http" && !is_loopback_url(exchange.url))
        return ended(ExchangeOutcome::Kind::plain_http_refused);
    // There are two layers: the outer result fails when the settings are unusable, and the inner
    // optional is empty when the connection is to be direct.
    auto proxy = ocr::ppocr::choose_download_proxy(options.system_proxy);
    if (!proxy) return ended(ExchangeOutcome::Kind::proxy_unusable);

    std::unique_ptr<CURL, ocr::ppocr::EasyDeleter> easy(curl->easy_init(), ocr::ppocr::EasyDeleter{curl});
    if (!easy) return failure(RequestFailure::Io);
    CURL* e = easy.get();
    curl->easy_setopt(e, CURLOPT_URL, exchange.url.c_str());
    curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect may not carry a key to plain HTTP; the bearer token itself goes only to the host,
    // port and scheme first asked (libcurl leaves authentication off after any such change).
    curl->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, exchange.api_key.empty() || parts->scheme == "http" ? "http,https" : "https");
    curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl->easy_setopt(e, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl->easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    // Both options are needed: this one checks the certificate chain, the next that the
    // certificate names the host.
    curl->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // Together with the next line this is a stall limit: 60 seconds below 1 byte per second end
    // the transfer. A slow but steady stream goes on until `deadline`, which covers the whole
    // exchange.
    curl->easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl->easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kReadTimeoutSeconds);
    curl->easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(exchange.deadline.count()));
    // Keeps libcurl from using signals for timeouts, which matters in a program with several
    // threads.
    curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
    const std::string trusted = options.trusted_ca_file ? options.trusted_ca_file->string() : "";
    if (options.trusted_ca_file) {
        curl->easy_setopt(e, CURLOPT_CAINFO, trusted.c_str());
        // Clears the default certificate directory, which could otherwise be searched beside the
        // given file.
        curl->easy_setopt(e, CURLOPT_CAPATH, nullptr);
    }
    std::string proxy_url;
    if (*proxy) {
        const auto& chosen = **proxy;
        proxy_url = "http://" + chosen.host + ":" + std::to_string(chosen.port);
        curl->easy_setopt(e, CURLOPT_PROXY, proxy_url.c_str());
        if (chosen.user) curl->easy_setopt(e, CURLOPT_PROXYUSERNAME, chosen.user->c_str());
        if (chosen.password) curl->easy_setopt(e, CURLOPT_PROXYPASSWORD, chosen.password->c_str());
        curl->easy_setopt(e, CURLOPT_NOPROXY, chosen.no_proxy.c_str());
    } else {
        // An empty proxy stops libcurl from reading the environment on its own.
        curl->easy_setopt(e, CURLOPT_PROXY, "");
    }
    if (!exchange.api_key.empty()) {
        curl->easy_setopt(e, CURLOPT_HTTPAUTH, CURLAUTH_BEARER);
        curl->easy_setopt(e, CURLOPT_XOAUTH2_BEARER, exchange.api_key.c_str());
    }
    // libcurl borrows this list and `headers` without copying them, so both must live until
    // easy_perform has returned.
    std::unique_ptr<curl_slist, ocr::ppocr::ListDeleter> resolved(nullptr, ocr::ppocr::ListDeleter{curl});
    for (const auto& entry : options.resolved_hosts) resolved.reset(curl->slist_append(resolved.release(), entry.c_str()));
    if (resolved) curl->easy_setopt(e, CURLOPT_RESOLVE, resolved.get());
    std::unique_ptr<curl_slist, ocr::ppocr::ListDeleter> headers(nullptr, ocr::ppocr::ListDeleter{curl});
    if (exchange.post) {
        headers.reset(curl->slist_append(nullptr, "Content-Type: application/json"));
        curl->easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
        // This makes the request a POST and keeps the pointer instead of a copy, so exchange.body
        // must stay unchanged until easy_perform returns. The explicit size spares libcurl from
        // measuring the body up to a null byte.
        curl->easy_setopt(e, CURLOPT_POSTFIELDS, exchange.body.data());
        curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(exchange.body.size()));
    }
    Transfer transfer{curl, &reader, e, 0, {}, false};
    curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, on_write);
    curl->easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl->easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl->easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
    curl->easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl->easy_perform(e);
    // on_write stores a status only when a body arrives; an error reply without one is noticed
    // through this read.
    curl->easy_getinfo(e, CURLINFO_RESPONSE_CODE, &transfer.status);
    // A stop also surfaces as a libcurl error code, so it has to be tested before `code`.
    if (transfer.stopped) return ended(ExchangeOutcome::Kind::stopped);
    // This too comes before `code`: an error body that reached the limit ended in a write error,
    // yet the caller should see the HTTP status.
    if (transfer.status >= 400) {
        ExchangeOutcome outcome = ended(ExchangeOutcome::Kind::http_error, transfer.status);
        // A body cut at the limit may end inside a character; that part is not the service's fault.
        std::string_view body = transfer.error_body;
        if (body.size() == kErrorBodyBytes) body = body.substr(0, core::utf8_character_start(body, body.size() - 1));
        if (settings::is_valid_utf8(body)) outcome.error_body = std::string(body);
        return outcome;
    }
    if (code != CURLE_OK) return failure(ocr::ppocr::classify_transfer_failure(*curl, e, code, proxy->has_value()).failure);
    return ended(ExchangeOutcome::Kind::completed, transfer.status);
}

}  // namespace brivanta::translate
