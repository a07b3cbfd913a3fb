#pragma once

#include <curl/curl.h>

#include "ocr/ppocr/curl_library.hpp"
#include "ocr/ppocr/https_client.hpp"

// What every libcurl transfer of the program shares: handle ownership over the library opened at
// the first request, and the reading of a failed transfer as a failure class.
namespace brivanta::ocr::ppocr {

struct EasyDeleter {
    const CurlLibrary* curl;
    void operator()(CURL* easy) const { curl->easy_cleanup(easy); }
};
struct UrlDeleter {
    const CurlLibrary* curl;
    void operator()(CURLU* url) const { curl->url_cleanup(url); }
};
struct ListDeleter {
    const CurlLibrary* curl;
    void operator()(curl_slist* list) const { curl->slist_free_all(list); }
};
struct CurlText {
    explicit CurlText(const CurlLibrary* library) : curl(library) {}
    CurlText(const CurlText&) = delete;
    CurlText& operator=(const CurlText&) = delete;
    ~CurlText() { curl->free(text); }
    const CurlLibrary* curl;
    char* text = nullptr;
};

// The failure class of a transfer that ended with `code`.
RequestError classify_transfer_failure(const CurlLibrary& curl, CURL* easy, CURLcode code, bool through_proxy);

} // namespace brivanta::ocr::ppocr
