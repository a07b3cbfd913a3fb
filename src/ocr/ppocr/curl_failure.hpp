#pragma once

#include <curl/curl.h>

#include "ocr/ppocr/https_client.hpp"

namespace brivanta::ocr::ppocr {

// The failure class of a transfer that ended with `code`, from what libcurl reported of it (the
// operating system's errno and a proxy's CONNECT status). Pure, so that the clients that link
// libcurl and the one that opens it at its first request read failures alike.
RequestError classify_curl_failure(CURLcode code, long os_error, long connect_code, bool through_proxy);

} // namespace brivanta::ocr::ppocr
