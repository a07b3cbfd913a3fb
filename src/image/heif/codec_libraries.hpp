#pragma once

#include <libde265/de265.h>
#include <libheif/heif.h>

#include "core/error.hpp"

// libheif and libde265, opened the first time a HEIF, AVIF or 10-bit HEVC picture is decoded.
// Linked into the programs, they cost every start of any of them several milliseconds: while the
// program loads, libheif registers its codecs (which builds libde265's tables) and brings the HEVC
// and AV1 libraries behind it, though few of those processes ever decode such a picture.
namespace brivanta::image {

// The libheif functions the system route calls.
struct HeifLibrary {
    decltype(&::heif_context_alloc) context_alloc;
    decltype(&::heif_context_free) context_free;
    decltype(&::heif_context_read_from_memory_without_copy) context_read_from_memory_without_copy;
    decltype(&::heif_context_get_number_of_top_level_images) context_get_number_of_top_level_images;
    decltype(&::heif_context_get_primary_image_handle) context_get_primary_image_handle;
    decltype(&::heif_context_get_image_handle) context_get_image_handle;
    decltype(&::heif_context_set_max_decoding_threads) context_set_max_decoding_threads;
    decltype(&::heif_image_handle_get_width) image_handle_get_width;
    decltype(&::heif_image_handle_get_height) image_handle_get_height;
    decltype(&::heif_image_handle_release) image_handle_release;
    decltype(&::heif_decoding_options_alloc) decoding_options_alloc;
    decltype(&::heif_decoding_options_free) decoding_options_free;
    decltype(&::heif_decode_image) decode_image;
    decltype(&::heif_image_get_width) image_get_width;
    decltype(&::heif_image_get_height) image_get_height;
    decltype(&::heif_image_get_plane_readonly) image_get_plane_readonly;
    decltype(&::heif_image_release) image_release;
};

// The libde265 functions the native 10-bit route calls.
struct De265Library {
    decltype(&::de265_new_decoder) new_decoder;
    decltype(&::de265_free_decoder) free_decoder;
    decltype(&::de265_push_data) push_data;
    decltype(&::de265_flush_data) flush_data;
    decltype(&::de265_get_number_of_NAL_units_pending) get_number_of_nal_units_pending;
    decltype(&::de265_decode) decode;
    decltype(&::de265_isOK) is_ok;
    decltype(&::de265_peek_next_picture) peek_next_picture;
    decltype(&::de265_get_image_width) get_image_width;
    decltype(&::de265_get_image_height) get_image_height;
    decltype(&::de265_get_chroma_format) get_chroma_format;
    decltype(&::de265_get_bits_per_pixel) get_bits_per_pixel;
    decltype(&::de265_get_image_plane) get_image_plane;
};

// The library's functions, loaded at the first call and kept for the rest of the process; a
// failed load (library or function missing) is an `Unavailable` system-image error, the same
// at every call.
core::Result<const HeifLibrary*> heif_library();
core::Result<const De265Library*> de265_library();

} // namespace brivanta::image
