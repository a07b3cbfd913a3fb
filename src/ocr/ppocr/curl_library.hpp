#pragma once

#include <curl/curl.h>

#include "core/error.hpp"

// libcurl's C interface, opened the first time a model download makes a request. Linked, libcurl
// and the TLS, Kerberos, LDAP and SSH libraries behind it (two dozen, most bound at load) were
// loaded by every start of the GUI program, a pin or a capture as much as a download.
namespace brivanta::ocr::ppocr {

// The functions the HTTPS client calls.
struct CurlLibrary {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_free) free;
};

// The table, loaded and globally initialised at the first call and kept for the rest of the
// process; an `unavailable` error when the library or one of its functions cannot be loaded, or
// its initialisation fails, the same at every call.
core::Result<const CurlLibrary*> curl_library();

} // namespace brivanta::ocr::ppocr
