/*
 * Fetches an HTTPS address through libcurl and streams the body to a caller's sink, turning each
 * failure into an error that carries a failure class and a retry hint. A request first has its URL
 * checked, then its host (or the proxy's) looked up, then a fresh easy handle configured and run.
 * While it runs, libcurl calls back into the write and progress functions, which share one
 * transfer record with the request. The class and hint travel packed in the error's detail number,
 * which callers unpack again with `request_error`.
 */
#include "ocr/ppocr/https_client.hpp"

#include <memory>

#include <fmt/format.h>

#include "ocr/ppocr/curl_transfer.hpp"

namespace brivanta::ocr::ppocr {

namespace {

constexpr long kConnectTimeoutSeconds = 3;
// Used with a floor of 1 byte per second: a transfer slower than that for 5 seconds is aborted,
// while a slow but moving download has no overall time limit.
constexpr long kStallSeconds = 5;
constexpr long kMaxRedirects = 5;

// The error of a failed request: its class by name, with the class and the retry hint in the
// detail (class × 2 + transient) for `request_error`.
core::Error failed(RequestError error) {
    const std::string_view name = request_failure_name(error.failure);
    return core::Error::io({fmt::format("HTTPS 请求失败：{}", name), fmt::format("HTTPS request failed: {}", name)})
        .with_detail(static_cast<int>(error.failure) * 2 + (error.transient ? 1 : 0));
}

struct UrlParts {
    std::string host;
    std::string port;
};

// Accepts only https and returns the host and port needed for the name lookup. With flags 0 the
// parser refuses text without a scheme, which ends as InvalidUrl; plain http gets its own class so
// the caller can tell it from other schemes.
core::Result<UrlParts> check_url(const CurlLibrary& curl, std::string_view url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl.url(), UrlDeleter{&curl});
    const std::string text(url);
    if (!parsed || curl.url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return failed({RequestFailure::InvalidUrl});
    CurlText scheme(&curl), host(&curl), port(&curl);
    curl.url_get(parsed.get(), CURLUPART_SCHEME, &scheme.text, 0);
    if (!scheme.text || std::string_view(scheme.text) != "https") {
        const bool http = scheme.text && std::string_view(scheme.text) == "http";
        return failed({http ? RequestFailure::InsecureRequestHttpsOnly : RequestFailure::UnknownScheme});
    }
    // CURLU_DEFAULT_PORT fills in the scheme's port when the URL names none, so an https URL
    // without a port yields "443".
    if (curl.url_get(parsed.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK ||
        curl.url_get(parsed.get(), CURLUPART_PORT, &port.text, CURLU_DEFAULT_PORT) != CURLUE_OK)
        return failed({RequestFailure::InvalidUrl});
    return UrlParts{host.text, port.text};
}

// What both callbacks receive as their user pointer. It only borrows its pointers, so the library,
// sink and handle must outlive `easy_perform`.
struct Transfer {
    const CurlLibrary* curl;
    const BodySink* sink;
    CURL* easy;
    // Set before the write callback aborts, because the resulting libcurl code alone would look
    // like a sink that refused data.
    bool bad_status = false;
};

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    long status = 0;
    transfer->curl->easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    // A final response that is neither an error nor a success (a redirect without a target, an
    // informational status) has no body worth keeping.
    if (status < 200 || status > 299) {
        transfer->bad_status = true;
        return 0;
    }
    const std::size_t bytes = size * count;
    // Returning a count other than the one delivered makes libcurl stop with a write error; this
    // is how the sink ends a transfer early.
    return transfer->sink->on_body({data, bytes}) ? bytes : 0;
}

// libcurl also calls this while no data arrives, so `keep_going` can stop a stalled request. A
// nonzero return aborts the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<Transfer*>(user);
    return transfer->sink->keep_going() ? 0 : 1;
}

} // namespace

std::string_view request_failure_name(RequestFailure failure) {
    switch (failure) {
    case RequestFailure::InvalidUrl: return "InvalidUrl";
    case RequestFailure::UnknownScheme: return "UnknownScheme";
    case RequestFailure::Dns: return "Dns";
    case RequestFailure::InsecureRequestHttpsOnly: return "InsecureRequestHttpsOnly";
    case RequestFailure::ConnectionFailed: return "ConnectionFailed";
    case RequestFailure::TooManyRedirects: return "TooManyRedirects";
    case RequestFailure::BadStatus: return "BadStatus";
    case RequestFailure::BadHeader: return "BadHeader";
    case RequestFailure::Io: return "Io";
    case RequestFailure::InvalidProxyUrl: return "InvalidProxyUrl";
    case RequestFailure::ProxyConnect: return "ProxyConnect";
    case RequestFailure::ProxyUnauthorized: return "ProxyUnauthorized";
    case RequestFailure::Http: return "HTTP";
    }
    // Reached only by a value outside the enumerators, which the cast in `request_error` can
    // produce from a foreign detail number.
    return "Io";
}

HttpsClient::HttpsClient(HttpsClientOptions options) : options_(std::move(options)) {}

// Reverses the packing in `failed`: detail 7 gives class 3 with the transient bit set, detail 6
// the same class without it. It is meaningful only for errors whose detail was packed that way.
RequestError request_error(const core::Error& error) {
    return {static_cast<RequestFailure>(error.detail() >> 1), (error.detail() & 1) != 0};
}

// The sink may already have taken part of the body when an error is returned, so a caller must not
// treat received bytes as a complete download.
core::Result<void> HttpsClient::get(std::string_view url, std::optional<std::string_view> range,
                                    const BodySink& sink) const {
    auto loaded = curl_library();
    // Keeps the loader's own message but replaces its detail with the packed form, here Io with
    // the transient bit clear, so `request_error` can read it.
    if (!loaded) return std::move(loaded).error().with_detail(static_cast<int>(RequestFailure::Io) * 2);
    const CurlLibrary& curl = **loaded;
    BRIVANTA_TRY(const UrlParts parts, check_url(curl, url));
    std::unique_ptr<CURL, EasyDeleter> easy(curl.easy_init(), EasyDeleter{&curl});
    if (!easy) return failed({RequestFailure::Io});
    CURL* e = easy.get();
    const std::string address(url);
    const auto& proxy = options_.proxy;

    // Names are resolved by our own bounded resolver and handed to the client, so a hanging
    // system resolver costs at most 3 s and never more than four threads. The proxy host is the
    // only name the client needs when it goes through a proxy.
    const std::string lookup_host = proxy ? proxy->host : parts.host;
    const std::string lookup_port = proxy ? std::to_string(proxy->port) : parts.port;
    std::unique_ptr<curl_slist, ListDeleter> resolve(nullptr, ListDeleter{&curl});
    // A literal IPv6 host, bracketed or not, contains a colon and needs no lookup.
    if (!(lookup_host.starts_with('[') || lookup_host.find(':') != std::string::npos)) {
        auto addresses = resolve_download_host(lookup_host + ":" + lookup_port, options_.host_lookup);
        if (!addresses) {
            if (proxy) return failed({RequestFailure::ProxyConnect});
            return failed({RequestFailure::Dns, is_temporary_lookup_failure(addresses.error())});
        }
        // Builds libcurl's HOST:PORT:ADDRESS[,ADDRESS] form. IPv6 answers are bracketed because
        // colons also separate the fields: one IPv4 and one IPv6 answer give host:443:v4,[v6].
        std::string entry = lookup_host + ":" + lookup_port + ":";
        for (std::size_t i = 0; i < addresses->size(); ++i) {
            const std::string& a = (*addresses)[i];
            entry += (i ? "," : "") + (a.find(':') != std::string::npos ? "[" + a + "]" : a);
        }
        resolve.reset(curl.slist_append(nullptr, entry.c_str()));
        // libcurl does not copy this list, so `resolve` must stay alive until the transfer has
        // ended.
        curl.easy_setopt(e, CURLOPT_RESOLVE, resolve.get());
    }

    curl.easy_setopt(e, CURLOPT_URL, address.c_str());
    curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    // Applies to redirect targets too, so a redirect to plain http fails instead of being
    // followed.
    curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl.easy_setopt(e, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
    curl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl.easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // Statuses of 400 and above fail inside `easy_perform`, so error pages do not reach the sink
    // as body data.
    curl.easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals, which are process-wide and would disturb other threads.
    curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Null turns off content decoding, so the sink gets the bytes as the server sent them.
    curl.easy_setopt(e, CURLOPT_ACCEPT_ENCODING, nullptr);
    const std::string trusted = options_.trusted_ca_file ? options_.trusted_ca_file->string() : "";
    if (options_.trusted_ca_file) {
        curl.easy_setopt(e, CURLOPT_CAINFO, trusted.c_str());
        // Clears the default certificate directory, so it is not consulted beside the given file.
        curl.easy_setopt(e, CURLOPT_CAPATH, nullptr);
    }
    std::string proxy_url;
    if (proxy) {
        proxy_url = "http://" + proxy->host + ":" + std::to_string(proxy->port);
        curl.easy_setopt(e, CURLOPT_PROXY, proxy_url.c_str());
        if (proxy->user) curl.easy_setopt(e, CURLOPT_PROXYUSERNAME, proxy->user->c_str());
        if (proxy->password) curl.easy_setopt(e, CURLOPT_PROXYPASSWORD, proxy->password->c_str());
        curl.easy_setopt(e, CURLOPT_NOPROXY, proxy->no_proxy.c_str());
    } else {
        // An empty proxy stops the client from reading the environment on its own.
        curl.easy_setopt(e, CURLOPT_PROXY, "");
    }
    std::string range_text;
    if (range) {
        range_text = std::string(*range);
        curl.easy_setopt(e, CURLOPT_RANGE, range_text.c_str());
    }
    Transfer transfer{&curl, &sink, e};
    curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, on_write);
    curl.easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl.easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl.easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
    // Progress reporting is off by default; without this line `on_progress` would not run.
    curl.easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl.easy_perform(e);
    // Tested before `code`, since the aborted write also makes `code` an error and would be
    // classified as something else.
    if (transfer.bad_status) return failed({RequestFailure::BadStatus});
    if (code != CURLE_OK) return failed(classify_transfer_failure(curl, e, code, proxy.has_value()));
    long status = 0;
    curl.easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    // Catches a response outside 200 to 299 that had no body, such as 304: `on_write` never ran,
    // so `bad_status` is still false.
    if (status < 200 || status > 299) return failed({RequestFailure::BadStatus});
    return core::ok();
}

} // namespace brivanta::ocr::ppocr
