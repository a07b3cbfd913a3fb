/*
 * Maps libcurl's result code to the program's failure class, with a flag for failures that may
 * pass. The proxy's CONNECT status is looked at before the code, and errno matters only for failed
 * connects, sends and receives.
 */
#include "ocr/ppocr/curl_failure.hpp"

#include <cerrno>

namespace brivanta::ocr::ppocr {

namespace {

bool transient_errno(long error) {
    // An errno of 0, where no cause was recorded, counts as transient too.
    return error == ECONNREFUSED || error == ECONNRESET || error == ECONNABORTED ||
           error == EPIPE || error == EINTR || error == 0;
}

} // namespace

RequestError classify_curl_failure(CURLcode code, long os_error, long connect_code, bool through_proxy) {
    // A 407 from the proxy decides the class whatever code the transfer ended with.
    if (connect_code == 407) return {RequestFailure::ProxyUnauthorized};
    switch (code) {
    case CURLE_URL_MALFORMAT: return {RequestFailure::InvalidUrl};
    case CURLE_UNSUPPORTED_PROTOCOL: return {RequestFailure::InsecureRequestHttpsOnly};
    case CURLE_COULDNT_RESOLVE_HOST: return {RequestFailure::Dns};
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PROXY: return {RequestFailure::ProxyConnect};
    case CURLE_COULDNT_CONNECT:
        // Behind a proxy the failed connection is put down to the proxy, and errno is not
        // consulted.
        if (through_proxy) return {RequestFailure::ProxyConnect};
        return {RequestFailure::ConnectionFailed, transient_errno(os_error)};
    case CURLE_TOO_MANY_REDIRECTS: return {RequestFailure::TooManyRedirects};
    case CURLE_HTTP_RETURNED_ERROR: return {RequestFailure::Http};
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING: return {RequestFailure::BadHeader};
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return {RequestFailure::Io, transient_errno(os_error)};
    case CURLE_GOT_NOTHING:
    // The reply ended early or never came, which counts as transient whatever errno says.
    case CURLE_PARTIAL_FILE: return {RequestFailure::Io, true};
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER: return {RequestFailure::ConnectionFailed};
    default: return {RequestFailure::Io};
    }
}

} // namespace brivanta::ocr::ppocr
