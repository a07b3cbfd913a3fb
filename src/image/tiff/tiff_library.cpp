#include "image/tiff/tiff_library.hpp"

#include "core/library_table.hpp"
#include "platform/dynamic_library.hpp"

namespace brivanta::image {

namespace {

// The soname of the interface the build was compiled against (libtiff 4.5 and later).
constexpr const char* kTiffSoname = "libtiff.so.6";

core::Result<TiffLibrary> bind_table() {
    BRIVANTA_TRY(auto library, platform::DynamicLibrary::open(kTiffSoname));
    TiffLibrary table;
#define BRIVANTA_TIFF_BIND(name) BRIVANTA_TRY_VOID(library.bind(#name, table.name));
    BRIVANTA_TIFF_FUNCTIONS(BRIVANTA_TIFF_BIND)
#undef BRIVANTA_TIFF_BIND
    // The table outlives every decode.
    library.release_forever();
    return table;
}

const core::LoadedTable<TiffLibrary>& loaded() { return core::load_once<TiffLibrary, bind_table>(); }

} // namespace

core::Result<void> load_tiff() { return loaded().outcome; }

const TiffLibrary& tiff_api() { return loaded().table; }

} // namespace brivanta::image
