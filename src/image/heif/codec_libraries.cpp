/*
 * Opens libheif and libde265 at run time by soname and fills one table of function pointers for
 * each. A caller asks an accessor for its table; the first call runs the loader, and the outcome,
 * table or error, sits in a function-local static that later calls reuse. A shared helper turns
 * that stored outcome into either a pointer to the table or an unavailable error naming the
 * library. The two libraries load independently, so one can be missing while the other works.
 */
#include "image/heif/codec_libraries.hpp"

#include <string>
#include <string_view>

#include "image/heif/system_image_error.hpp"
#include "platform/dynamic_library.hpp"

namespace brivanta::image {

namespace {

// The libraries' sonames: the interface versions the build was compiled against.
constexpr std::string_view kHeifSoname = "libheif.so.1";
constexpr std::string_view kDe265Soname = "libde265.so.0";

core::Result<HeifLibrary> load_heif() {
    BRIVANTA_TRY(auto library, platform::DynamicLibrary::open(std::string(kHeifSoname)));
    // The table starts with null pointers, and each bind fills one by its exported name. A
    // function added to the struct needs its own bind here, or its pointer stays null and calling
    // it is undefined. The compiler cannot check that the string names the function whose type the
    // field has.
    HeifLibrary f{};
    BRIVANTA_TRY_VOID(library.bind("heif_context_alloc", f.context_alloc));
    BRIVANTA_TRY_VOID(library.bind("heif_context_free", f.context_free));
    BRIVANTA_TRY_VOID(library.bind("heif_context_read_from_memory_without_copy",
                                   f.context_read_from_memory_without_copy));
    BRIVANTA_TRY_VOID(library.bind("heif_context_get_number_of_top_level_images",
                                   f.context_get_number_of_top_level_images));
    BRIVANTA_TRY_VOID(
        library.bind("heif_context_get_primary_image_handle", f.context_get_primary_image_handle));
    BRIVANTA_TRY_VOID(library.bind("heif_context_get_image_handle", f.context_get_image_handle));
    BRIVANTA_TRY_VOID(library.bind("heif_context_set_max_decoding_threads", f.context_set_max_decoding_threads));
    BRIVANTA_TRY_VOID(library.bind("heif_image_handle_get_width", f.image_handle_get_width));
    BRIVANTA_TRY_VOID(library.bind("heif_image_handle_get_height", f.image_handle_get_height));
    BRIVANTA_TRY_VOID(library.bind("heif_image_handle_release", f.image_handle_release));
    BRIVANTA_TRY_VOID(library.bind("heif_decoding_options_alloc", f.decoding_options_alloc));
    BRIVANTA_TRY_VOID(library.bind("heif_decoding_options_free", f.decoding_options_free));
    BRIVANTA_TRY_VOID(library.bind("heif_decode_image", f.decode_image));
    BRIVANTA_TRY_VOID(library.bind("heif_image_get_width", f.image_get_width));
    BRIVANTA_TRY_VOID(library.bind("heif_image_get_height", f.image_get_height));
    BRIVANTA_TRY_VOID(library.bind("heif_image_get_plane_readonly", f.image_get_plane_readonly));
    BRIVANTA_TRY_VOID(library.bind("heif_image_release", f.image_release));
    // The table holds bare addresses inside the library and outlives this local handle, so the
    // library must stay loaded. This comes after the last bind, once the table is complete.
    library.release_forever();
    return f;
}

core::Result<De265Library> load_de265() {
    BRIVANTA_TRY(auto library, platform::DynamicLibrary::open(std::string(kDe265Soname)));
    De265Library f{};
    BRIVANTA_TRY_VOID(library.bind("de265_new_decoder", f.new_decoder));
    BRIVANTA_TRY_VOID(library.bind("de265_free_decoder", f.free_decoder));
    BRIVANTA_TRY_VOID(library.bind("de265_push_data", f.push_data));
    BRIVANTA_TRY_VOID(library.bind("de265_flush_data", f.flush_data));
    // The exported name keeps its capitals, since symbol lookup is case-sensitive; the field's
    // spelling is free.
    BRIVANTA_TRY_VOID(
        library.bind("de265_get_number_of_NAL_units_pending", f.get_number_of_nal_units_pending));
    BRIVANTA_TRY_VOID(library.bind("de265_decode", f.decode));
    BRIVANTA_TRY_VOID(library.bind("de265_isOK", f.is_ok));
    BRIVANTA_TRY_VOID(library.bind("de265_peek_next_picture", f.peek_next_picture));
    BRIVANTA_TRY_VOID(library.bind("de265_get_image_width", f.get_image_width));
    BRIVANTA_TRY_VOID(library.bind("de265_get_image_height", f.get_image_height));
    BRIVANTA_TRY_VOID(library.bind("de265_get_chroma_format", f.get_chroma_format));
    BRIVANTA_TRY_VOID(library.bind("de265_get_bits_per_pixel", f.get_bits_per_pixel));
    BRIVANTA_TRY_VOID(library.bind("de265_get_image_plane", f.get_image_plane));
    library.release_forever();
    return f;
}

// Returns a pointer into `loaded` itself, so the argument must outlive the pointer's users; both
// callers pass a static. On failure a new error is built at each call, with the stored reason
// appended in both languages.
template <class Table>
core::Result<const Table*> loaded_or_unavailable(const core::Result<Table>& loaded,
                                                 std::string_view soname) {
    if (loaded) return &*loaded;
    const auto& reason = loaded.error().message();
    const std::string name(soname);
    return system_image_error(SystemImageErrorKind::Unavailable,
                              {"系统解码库 " + name + " 不可用：" + reason.zh,
                               "The system decoding library " + name +
                                   " is unavailable: " + reason.en});
}

} // namespace

core::Result<const HeifLibrary*> heif_library() {
    // Initialising a local static is thread-safe: simultaneous first callers wait for one load. A
    // failure is stored too, so installing the library later has no effect until the process
    // restarts.
    static const core::Result<HeifLibrary> loaded = load_heif();
    return loaded_or_unavailable(loaded, kHeifSoname);
}

core::Result<const De265Library*> de265_library() {
    static const core::Result<De265Library> loaded = load_de265();
    return loaded_or_unavailable(loaded, kDe265Soname);
}

} // namespace brivanta::image
