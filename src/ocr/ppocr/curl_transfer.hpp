#pragma once

#include <curl/curl.h>

#include "ocr/ppocr/https_client.hpp"

// What every libcurl transfer of the program shares: handle ownership, the one global start, and
// the reading of a failed transfer as a failure class.
namespace brivanta::ocr::ppocr {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlText {
    char* text = nullptr;
    CurlText() = default;
    CurlText(const CurlText&) = delete;
    CurlText& operator=(const CurlText&) = delete;
    ~CurlText() { curl_free(text); }
};

void initialise_curl_once();

// The failure class of a transfer that ended with `code`.
RequestError classify_transfer_failure(CURL* easy, CURLcode code, bool through_proxy);

} // namespace brivanta::ocr::ppocr
