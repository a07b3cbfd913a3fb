/*
 * Reads errno and the proxy's CONNECT status from a finished transfer's handle and has them
 * classified together with its result code.
 */
#include "ocr/ppocr/curl_transfer.hpp"

#include "ocr/ppocr/curl_failure.hpp"

namespace brivanta::ocr::ppocr {

// Call this before the handle is cleaned up or used for another transfer.
RequestError classify_transfer_failure(const CurlLibrary& curl, CURL* easy, CURLcode code, bool through_proxy) {
    long os_error = 0;
    curl.easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_error);
    long connect_code = 0;
    curl.easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connect_code);
    return classify_curl_failure(code, os_error, connect_code, through_proxy);
}

} // namespace brivanta::ocr::ppocr
