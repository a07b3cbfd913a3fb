/*
 * Opens libcurl at run time, fills a table of its functions and initialises it once for the
 * process. Callers share that one table through a pointer, or get an error built from the stored
 * reason.
 */
#include "ocr/ppocr/curl_library.hpp"

#include "platform/dynamic_library.hpp"

namespace brivanta::ocr::ppocr {

namespace {

// The interface version the build was compiled against.
constexpr const char* kSoname = "libcurl.so.4";

// Each step returns its error at once, so a table is handed out only when every function is bound
// and global initialisation has succeeded.
core::Result<CurlLibrary> load() {
    BRIVANTA_TRY(auto library, platform::DynamicLibrary::open(kSoname));
    CurlLibrary f{};
    BRIVANTA_TRY_VOID(library.bind("curl_global_init", f.global_init));
    BRIVANTA_TRY_VOID(library.bind("curl_easy_init", f.easy_init));
    BRIVANTA_TRY_VOID(library.bind("curl_easy_setopt", f.easy_setopt));
    BRIVANTA_TRY_VOID(library.bind("curl_easy_getinfo", f.easy_getinfo));
    BRIVANTA_TRY_VOID(library.bind("curl_easy_perform", f.easy_perform));
    BRIVANTA_TRY_VOID(library.bind("curl_easy_cleanup", f.easy_cleanup));
    BRIVANTA_TRY_VOID(library.bind("curl_url", f.url));
    BRIVANTA_TRY_VOID(library.bind("curl_url_set", f.url_set));
    BRIVANTA_TRY_VOID(library.bind("curl_url_get", f.url_get));
    BRIVANTA_TRY_VOID(library.bind("curl_url_cleanup", f.url_cleanup));
    BRIVANTA_TRY_VOID(library.bind("curl_slist_append", f.slist_append));
    BRIVANTA_TRY_VOID(library.bind("curl_slist_free_all", f.slist_free_all));
    BRIVANTA_TRY_VOID(library.bind("curl_free", f.free));
    if (f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        return core::Error::unavailable({"libcurl 初始化失败", "libcurl failed to initialise"});
    }
    // The table holds bare addresses inside the library, so it must stay loaded for as long as
    // they can be called.
    library.release_forever();
    return f;
}

} // namespace

core::Result<const CurlLibrary*> curl_library() {
    // A local static is initialised once even when threads race to the first call; a failure is
    // stored as well, so loading is not tried again.
    static const core::Result<CurlLibrary> loaded = load();
    // The pointer leads into the static, so it stays valid between calls and callers must not free
    // it.
    if (loaded) return &*loaded;
    const auto& reason = loaded.error().message();
    return core::Error::unavailable({"HTTPS 客户端不可用：" + reason.zh, "The HTTPS client is unavailable: " + reason.en});
}

} // namespace brivanta::ocr::ppocr
