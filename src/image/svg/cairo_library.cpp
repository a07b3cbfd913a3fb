#include "image/svg/cairo_library.hpp"

#include "core/library_table.hpp"
#include "platform/dynamic_library.hpp"

namespace brivanta::image {

namespace {

// The soname of the interface the build was compiled against.
constexpr const char* kCairoSoname = "libcairo.so.2";

core::Result<CairoLibrary> bind_table() {
    BRIVANTA_TRY(auto library, platform::DynamicLibrary::open(kCairoSoname));
    CairoLibrary table;
#define BRIVANTA_CAIRO_BIND(name) BRIVANTA_TRY_VOID(library.bind(#name, table.name));
    BRIVANTA_CAIRO_FUNCTIONS(BRIVANTA_CAIRO_BIND)
#undef BRIVANTA_CAIRO_BIND
    // The table outlives every surface.
    library.release_forever();
    return table;
}

const core::LoadedTable<CairoLibrary>& loaded() {
    return core::load_once<CairoLibrary, bind_table>();
}

} // namespace

core::Result<void> load_cairo() { return loaded().outcome; }

const CairoLibrary& cairo_api() { return loaded().table; }

} // namespace brivanta::image
