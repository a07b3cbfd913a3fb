#include "image/webp/webp_library.hpp"

#include "core/library_table.hpp"
#include "platform/dynamic_library.hpp"

namespace brivanta::image {

namespace {

// The sonames of the interface the build was compiled against; the demuxer sits on the codec.
constexpr const char* kWebpSoname = "libwebp.so.7";
constexpr const char* kDemuxSoname = "libwebpdemux.so.2";

core::Result<WebpLibrary> bind_table() {
    BRIVANTA_TRY(auto webp, platform::DynamicLibrary::open(kWebpSoname));
    BRIVANTA_TRY(auto demux, platform::DynamicLibrary::open(kDemuxSoname));
    WebpLibrary table;
#define BRIVANTA_WEBP_BIND(library, name) BRIVANTA_TRY_VOID(library.bind(#name, table.name));
    BRIVANTA_WEBP_FUNCTIONS(BRIVANTA_WEBP_BIND)
#undef BRIVANTA_WEBP_BIND
    // The table outlives every decoder and picture.
    webp.release_forever();
    demux.release_forever();
    return table;
}

const core::LoadedTable<WebpLibrary>& loaded() {
    return core::load_once<WebpLibrary, bind_table>();
}

} // namespace

core::Result<void> load_webp() { return loaded().outcome; }

const WebpLibrary& webp_api() { return loaded().table; }

} // namespace brivanta::image
