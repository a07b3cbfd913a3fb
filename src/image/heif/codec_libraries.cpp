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

template <class Fn>
core::Result<void> bind(const platform::DynamicLibrary& library, std::string_view name, Fn& slot) {
    BRIVANTA_TRY(void* address, library.symbol(name));
    slot = reinterpret_cast<Fn>(address);
    return core::ok();
}

// Opens the library and fills the table; the library stays mapped for the process.
template <class Table, class Fill> core::Result<Table> load(std::string_view soname, Fill fill) {
    auto library = platform::DynamicLibrary::open(std::string(soname));
    if (!library) return std::unexpected(std::move(library).error());
    Table table{};
    BRIVANTA_TRY_VOID(fill(*library, table));
    library->release_forever();
    return table;
}

template <class Table>
core::Result<const Table*> loaded_or_unavailable(const core::Result<Table>& loaded,
                                                 std::string_view soname) {
    if (loaded) return &*loaded;
    const auto& reason = loaded.error().message();
    const std::string name(soname);
    return system_image_error(
        SystemImageErrorKind::Unavailable,
        {"系统解码库 " + name + " 不可用：" + reason.zh,
         "The system decoding library " + name + " is unavailable: " + reason.en});
}

} // namespace

core::Result<const HeifLibrary*> heif_library() {
    static const core::Result<HeifLibrary> loaded = load<HeifLibrary>(
        kHeifSoname,
        [](const platform::DynamicLibrary& library, HeifLibrary& f) -> core::Result<void> {
            BRIVANTA_TRY_VOID(bind(library, "heif_context_alloc", f.context_alloc));
            BRIVANTA_TRY_VOID(bind(library, "heif_context_free", f.context_free));
            BRIVANTA_TRY_VOID(bind(library, "heif_context_read_from_memory_without_copy",
                                   f.context_read_from_memory_without_copy));
            BRIVANTA_TRY_VOID(bind(library, "heif_context_get_number_of_top_level_images",
                                   f.context_get_number_of_top_level_images));
            BRIVANTA_TRY_VOID(bind(library, "heif_context_get_primary_image_handle",
                                   f.context_get_primary_image_handle));
            BRIVANTA_TRY_VOID(
                bind(library, "heif_image_handle_get_width", f.image_handle_get_width));
            BRIVANTA_TRY_VOID(
                bind(library, "heif_image_handle_get_height", f.image_handle_get_height));
            BRIVANTA_TRY_VOID(bind(library, "heif_image_handle_release", f.image_handle_release));
            BRIVANTA_TRY_VOID(
                bind(library, "heif_decoding_options_alloc", f.decoding_options_alloc));
            BRIVANTA_TRY_VOID(bind(library, "heif_decoding_options_free", f.decoding_options_free));
            BRIVANTA_TRY_VOID(bind(library, "heif_decode_image", f.decode_image));
            BRIVANTA_TRY_VOID(bind(library, "heif_image_get_width", f.image_get_width));
            BRIVANTA_TRY_VOID(bind(library, "heif_image_get_height", f.image_get_height));
            BRIVANTA_TRY_VOID(
                bind(library, "heif_image_get_plane_readonly", f.image_get_plane_readonly));
            return bind(library, "heif_image_release", f.image_release);
        });
    return loaded_or_unavailable(loaded, kHeifSoname);
}

core::Result<const De265Library*> de265_library() {
    static const core::Result<De265Library> loaded = load<De265Library>(
        kDe265Soname,
        [](const platform::DynamicLibrary& library, De265Library& f) -> core::Result<void> {
            BRIVANTA_TRY_VOID(bind(library, "de265_new_decoder", f.new_decoder));
            BRIVANTA_TRY_VOID(bind(library, "de265_free_decoder", f.free_decoder));
            BRIVANTA_TRY_VOID(bind(library, "de265_push_data", f.push_data));
            BRIVANTA_TRY_VOID(bind(library, "de265_flush_data", f.flush_data));
            BRIVANTA_TRY_VOID(bind(library, "de265_get_number_of_NAL_units_pending",
                                   f.get_number_of_nal_units_pending));
            BRIVANTA_TRY_VOID(bind(library, "de265_decode", f.decode));
            BRIVANTA_TRY_VOID(bind(library, "de265_isOK", f.is_ok));
            BRIVANTA_TRY_VOID(bind(library, "de265_peek_next_picture", f.peek_next_picture));
            BRIVANTA_TRY_VOID(bind(library, "de265_get_image_width", f.get_image_width));
            BRIVANTA_TRY_VOID(bind(library, "de265_get_image_height", f.get_image_height));
            BRIVANTA_TRY_VOID(bind(library, "de265_get_chroma_format", f.get_chroma_format));
            BRIVANTA_TRY_VOID(bind(library, "de265_get_bits_per_pixel", f.get_bits_per_pixel));
            return bind(library, "de265_get_image_plane", f.get_image_plane);
        });
    return loaded_or_unavailable(loaded, kDe265Soname);
}

} // namespace brivanta::image
