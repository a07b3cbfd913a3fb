/*
 * Decodes one chosen item of a HEIF or AVIF file into straight 8-bit BGRA pixels with colour
 * facts, notes and item details. The entry point checks the size and format, runs the preflight to
 * get a directory of candidate items, and first tries the high-precision HDR route. When that
 * route gives nothing, or fails as unavailable or unsupported, libheif decodes the item, either
 * from a rewritten one-item file or from the user's own file if the item is composed. Orientation
 * is applied next, then colour processing, then the result is filled in. A running count of held
 * bytes is passed down and checked against fixed ceilings before the large steps, and cancel
 * probes sit between them.
 */
#include "image/heif/system_decoder.hpp"

#include <memory>

#include "image/colour/color_management.hpp"
#include "image/decode/export_record.hpp"
#include "image/decode/orientation.hpp"
#include "image/heif/codec_libraries.hpp"
#include "image/heif/hdr_preview.hpp"
#include "image/heif/heif_preflight.hpp"
#include "image/heif/hevc_native.hpp"
#include "image/heif/item_bitstream.hpp"
#include "image/heif/single_item_heif.hpp"
#include "image/heif/system_image_error.hpp"

namespace brivanta::image {

namespace {

constexpr std::uint64_t kCeiling = kSystemImageCeiling;
// 240 MiB: the most the caller may already hold, the input file included, when a decode starts.
constexpr std::uint64_t kHeldCeiling = 251'658'240;
// 252 MiB: the limit for the sum of buffers counted in process_system_image_colour.
constexpr std::uint64_t kColourCeiling = 264'241'152;
// Charged in every colour sum, whether or not a profile ends up being applied.
constexpr std::uint64_t kBuiltinSrgbBytes = 588;

// The three deleters below and OptionsFree carry the library table because libheif's functions are
// called through its members. unique_ptr skips its deleter for a null pointer, so a failed
// allocation needs no special case.
struct ContextFree {
    const HeifLibrary* heif;
    void operator()(heif_context* context) const { heif->context_free(context); }
};
struct HandleFree {
    const HeifLibrary* heif;
    void operator()(heif_image_handle* handle) const { heif->image_handle_release(handle); }
};
struct ImageFree {
    const HeifLibrary* heif;
    void operator()(heif_image* image) const { heif->image_release(image); }
};
struct OptionsFree {
    const HeifLibrary* heif;
    void operator()(heif_decoding_options* options) const { heif->decoding_options_free(options); }
};

// A libheif call between two cancel probes: a cancel seen after the call wins over its outcome.
template <class Call>
core::Result<void> guarded(const core::CancelToken& cancel, Call call) {
    // A token that is already cancelled stops here, so the library call is not made at all.
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    const heif_error error = call();
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    if (error.code != heif_error_Ok) return system_image_error_from_libheif(error.code, error.subcode);
    return {};
}

// Checks that an item's decode fits beside the input and the file handed to the library. It is
// used twice for a plain item: with the planned length before the rewrite, and with the real size
// and capacity after it.
core::Result<void> check_system_item_budget(std::uint64_t input_length, std::uint64_t held,
                                            std::uint64_t file_length, std::uint64_t file_capacity,
                                            const HeifDirectory& directory, std::size_t index) {
    if (input_length < 1 || input_length > held || file_length > file_capacity)
        return system_image_budget_error();
    // Bounding both terms first keeps held + file_capacity within twice the ceiling before the sum
    // below is formed.
    if (file_capacity > kCeiling || held > kCeiling) return system_image_budget_error();
    BRIVANTA_TRY(const std::uint64_t sum, check_system_buffer_sum(file_length, held + file_capacity));
    BRIVANTA_TRY(const std::uint64_t item, check_heif_item_budget(directory, index));
    // check_system_buffer_sum only returns values below kCeiling, so this subtraction cannot wrap.
    if (item > kCeiling - sum) return system_image_budget_error();
    return {};
}

// The library's RGBA rows, at its stride, into packed straight BGRA, one row between probes.
core::Result<BgraImage> copy_library_pixels(const HeifLibrary& heif, const heif_image* image, std::uint32_t width,
                                            std::uint32_t height, const core::CancelToken& cancel) {
    // The stride is in bytes and may exceed width * 4 when the library pads its rows, so source
    // rows are stepped by stride and target rows by width * 4.
    int stride = 0;
    const std::uint8_t* plane = heif.image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    // The negative test has to come before the cast, since a negative stride cast to unsigned
    // would look like a huge valid one. A stride shorter than a row would make the copy read into
    // the next row and past the plane's end.
    if (plane == nullptr || stride < 0 || static_cast<std::uint64_t>(stride) < std::uint64_t{width} * 4)
        return invalid_system_image({"系统图片像素长度不一致", "Inconsistent system image pixel length"});
    BgraImage out;
    out.width = width;
    out.height = height;
    try {
        // The product is taken in 64 bits, as width * height * 4 can exceed 32 bits. An allocation
        // failure is reported as a budget error instead of leaving as an exception.
        out.pixels.resize(std::uint64_t{width} * height * 4);
    } catch (const std::bad_alloc&) {
        return system_image_budget_error();
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
        // Both factors are widened before multiplying: 20000 rows at a stride of 120000 bytes give
        // an offset near 2.4 billion, beyond a 32-bit int.
        const std::uint8_t* source = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        std::uint8_t* target = out.pixels.data() + std::size_t{y} * width * 4;
        for (std::uint32_t x = 0; x < width; ++x, source += 4, target += 4) {
            // Red and blue trade places while green and alpha stay: RGBA 10, 20, 30, 255 becomes
            // BGRA 30, 20, 10, 255. Colour values are not multiplied by alpha.
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            target[3] = source[3];
        }
    }
    // Catches a cancel that arrived during the last row, which the probe at the head of the loop
    // would miss.
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    return out;
}

// libheif over a checked file: a rewritten one-item file holding exactly one image, or the
// user's file whose composed item is taken by its id; either of the checked item's size.
struct OpenedItem {
    const HeifLibrary* heif;
    std::unique_ptr<heif_context, ContextFree> context;
    // Declared after the context so that it is destroyed first: the handle is released before the
    // context it came from.
    std::unique_ptr<heif_image_handle, HandleFree> handle;
};

// Opens the file, finds the item's handle and compares its size with the preflight's, all before
// any pixels are decoded. The returned context still reads from `file`, so the caller must keep
// those bytes alive and unchanged for as long as the OpenedItem exists.
core::Result<OpenedItem> open_library_file(std::span<const std::uint8_t> file,
                                           const HeifImageItem& item,
                                           const core::CancelToken& cancel) {
    BRIVANTA_TRY(const HeifLibrary* heif, heif_library());
    OpenedItem opened{heif, std::unique_ptr<heif_context, ContextFree>(heif->context_alloc(), {heif}),
                      std::unique_ptr<heif_image_handle, HandleFree>(nullptr, {heif})};
    if (!opened.context) return system_image_budget_error();
    // Set before the file is read and decoded, so that the cap is in force for the later
    // decode_image call.
    heif->context_set_max_decoding_threads(opened.context.get(), kHeifTilesInFlight);
    // libheif keeps a pointer to these bytes instead of copying them, which spares a second copy
    // in memory but ties the context to the lifetime of `file`.
    BRIVANTA_TRY_VOID(guarded(cancel, [&] {
        return heif->context_read_from_memory_without_copy(opened.context.get(), file.data(),
                                                           file.size(), nullptr);
    }));
    // A rewritten file must show exactly one top-level image, or the primary image taken below
    // might not be the chosen item. A composed item is opened in the user's file, which may hold
    // several images, so there the id decides and the count is not tested.
    if (!item.composed() && heif->context_get_number_of_top_level_images(opened.context.get()) != 1)
        return invalid_system_image({"系统解码器未将选中图项识别为唯一图片",
                                     "The system decoder did not identify the selected item as a "
                                     "single image"});
    heif_image_handle* raw_handle = nullptr;
    BRIVANTA_TRY_VOID(guarded(cancel, [&] {
        return item.composed()
                   ? heif->context_get_image_handle(opened.context.get(), item.id, &raw_handle)
                   : heif->context_get_primary_image_handle(opened.context.get(), &raw_handle);
    }));
    opened.handle.reset(raw_handle);
    // Budgets and copy loops downstream use the preflight's output size, so a library that sees
    // another size is refused here, before it allocates pixels.
    if (heif->image_handle_get_width(opened.handle.get()) != static_cast<int>(item.picture.output_width) ||
        heif->image_handle_get_height(opened.handle.get()) != static_cast<int>(item.picture.output_height))
        return invalid_system_image({"系统图片尺寸与已检查的码流图项不一致",
                                     "System image dimensions do not match the selected coded item"});
    return opened;
}

// The item's pixels in `colorspace`/`chroma`; `to_8_bits` lets the library narrow higher bit
// depths. A rewritten file keeps no transformations; of a composed item's, only the clean
// aperture passed the preflight.
core::Result<std::unique_ptr<heif_image, ImageFree>> decode_opened(const OpenedItem& opened,
                                                                   heif_colorspace colorspace,
                                                                   heif_chroma chroma, bool to_8_bits,
                                                                   bool opened_composed,
                                                                   const core::CancelToken& cancel) {
    const HeifLibrary& heif = *opened.heif;
    const std::unique_ptr<heif_decoding_options, OptionsFree> options(heif.decoding_options_alloc(), {&heif});
    if (!options) return system_image_budget_error();
    // With transformations on, a composed item comes out cropped to its clean aperture, which is
    // the size the handle was checked against.
    options->ignore_transformations = opened_composed ? 0 : 1;
    options->convert_hdr_to_8bit = to_8_bits ? 1 : 0;
    heif_image* raw_image = nullptr;
    BRIVANTA_TRY_VOID(guarded(cancel, [&] {
        return heif.decode_image(opened.handle.get(), &raw_image, colorspace, chroma, options.get());
    }));
    return std::unique_ptr<heif_image, ImageFree>(raw_image, {&heif});
}

// The checked item as 8-bit straight BGRA, its alpha plane (if any) in the alpha bytes.
core::Result<BgraImage> decode_library_file(std::span<const std::uint8_t> file,
                                              std::uint64_t held_with_file,
                                              const HeifImageItem& item,
                                              std::uint64_t output_budget,
                                              const core::CancelToken& cancel) {
    BRIVANTA_TRY(const OpenedItem opened, open_library_file(file, item, cancel));
    const std::uint32_t w = item.picture.output_width;
    const std::uint32_t h = item.picture.output_height;
    // Runs after opening but before decode_image, because the decode is what allocates the full
    // canvas. The 4 is the bytes per pixel of the library's interleaved RGBA; only the pass or
    // fail matters here, and the returned output size is dropped.
    BRIVANTA_TRY_VOID(check_system_pixel_budget(file.size(), held_with_file, w, h, 4, output_budget));
    BRIVANTA_TRY(const auto image, decode_opened(opened, heif_colorspace_RGB,
                                                 heif_chroma_interleaved_RGBA, true, item.composed(),
                                                 cancel));
    const HeifLibrary& heif = *opened.heif;
    // The earlier check covered the size the handle declared; this one covers the image really
    // produced. copy_library_pixels walks w by h pixels and would read outside a smaller plane.
    if (heif.image_get_width(image.get(), heif_channel_interleaved) != static_cast<int>(w) ||
        heif.image_get_height(image.get(), heif_channel_interleaved) != static_cast<int>(h))
        return invalid_system_image({"系统图片像素长度不一致", "Inconsistent system image pixel length"});
    return copy_library_pixels(heif, image.get(), w, h, cancel);
}

// A plain coded item, from a rewritten file that holds it alone.
core::Result<BgraImage> decode_plain_item(std::span<const std::uint8_t> bytes, std::uint64_t held_bytes,
                                          const HeifDirectory& directory, std::uint32_t item_index,
                                          std::uint64_t output_budget, const core::CancelToken& cancel) {
    // The length is worked out without writing anything, so an item that cannot fit is refused
    // before the rewritten file is allocated.
    BRIVANTA_TRY(const std::uint64_t planned, check_single_item_heif(directory, item_index));
    BRIVANTA_TRY_VOID(check_system_item_budget(bytes.size(), held_bytes, planned, planned,
                                               directory, item_index));
    BRIVANTA_TRY(const SingleItemHeif rewritten, write_single_item_heif(directory, item_index, cancel));
    // A vector may reserve more than its size, so the budget is checked again with the real
    // capacity, and that capacity is added to the held bytes passed on.
    const std::uint64_t capacity = rewritten.bytes.capacity();
    BRIVANTA_TRY_VOID(check_system_item_budget(bytes.size(), held_bytes, rewritten.bytes.size(),
                                               capacity, directory, item_index));
    // Uses the item that came with the rewritten file, not the directory's entry, since the file
    // being opened is the rewritten one. `rewritten` outlives the call, as the library reads its
    // bytes in place.
    return decode_library_file(rewritten.bytes, held_bytes + capacity, rewritten.item, output_budget,
                               cancel);
}

// A grid, cropped or alpha-carrying item: libheif composes it from the user's file, every box
// and coded item of which the preflight walked and checked; the file is already held.
core::Result<BgraImage> decode_composed_item(std::span<const std::uint8_t> bytes, std::uint64_t held_bytes,
                                             const HeifDirectory& directory, std::uint32_t item_index,
                                             std::uint64_t output_budget, const core::CancelToken& cancel) {
    // No second file is made here, so held_bytes alone stands for the input. Keeping it at or
    // below kCeiling also stops the subtraction below from wrapping.
    if (bytes.empty() || bytes.size() > held_bytes || held_bytes > kCeiling) return system_image_budget_error();
    BRIVANTA_TRY(const std::uint64_t budget, check_heif_item_budget(directory, item_index));
    if (budget > kCeiling - held_bytes) return system_image_budget_error();
    return decode_library_file(bytes, held_bytes, directory.candidates[item_index], output_budget, cancel);
}

// Declared ahead of its definition because the HDR route below already needs it.
SourceColorModel colour_model_of(CodedSampleModel model);

// The high-precision route of a 10-bit PQ or HLG HEIC item: none when it does not apply.
core::Result<std::optional<SystemImageResult>> decode_hdr_item_as_sdr_preview(
    const HeifDirectory& directory, std::size_t index, BmffImageKind kind, std::uint64_t held,
    std::uint64_t byte_budget, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    if (index >= directory.candidates.size())
        return invalid_system_image({"原图项索引越界", "Source image item index is out of range"});
    const HeifImageItem& item = directory.candidates[index];
    BRIVANTA_TRY(const auto profile, heif_item_icc_profile(directory, index));
    const auto& colour = item.container_colour;
    // P010 wants even sides; an odd-sized item keeps the 8-bit route.
    const bool even = item.picture.output_width % 2 == 0 && item.picture.output_height % 2 == 0;
    // Each condition sends the item to the 8-bit route with an empty result, not an error, so no
    // route note is shown. For example, a 10-bit PQ item of 4000x3000 with no ICC profile passes,
    // while the same item at 4001x3000, or with a profile, does not.
    if (kind != BmffImageKind::Heif || item.composed() || item.picture.bit_depth != 10 || !colour ||
        (colour->transfer != 16 && colour->transfer != 18) || profile || !even)
        return std::optional<SystemImageResult>{};
    // By now the item does qualify as HDR, so this is an error and not an empty result: the caller
    // copies the message of an Unsupported error into the note of the 8-bit fallback.
    if (colour->matrix != 1 && colour->matrix != 5 && colour->matrix != 6 && colour->matrix != 9)
        return unsupported_system_image({"此HDR YCC矩阵尚不支持高精度映射",
                                         "This HDR YCC matrix is not supported for high-precision "
                                         "mapping"});
    BRIVANTA_TRY(const HdrColourChoice choice, select_hdr_cicp(colour->primaries, colour->transfer, false));
    BRIVANTA_TRY(const std::uint64_t memory, estimate_heif_directory_memory(directory));
    // The directory stays alive during the whole decode, so its memory counts as held. Testing
    // memory first keeps kCeiling - memory from wrapping.
    if (memory > kCeiling || held > kCeiling - memory) return system_image_budget_error();
    held += memory;
    BRIVANTA_TRY(const NativeHevcItem native, native_hevc_item(directory, item));
    BRIVANTA_TRY(const NativeP010Picture picture, decode_hevc_item_to_p010(native, held, byte_budget, cancel));
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    BRIVANTA_TRY(const P010Frame frame,
                 describe_p010_frame(picture.bytes, picture.width, picture.height, picture.stride,
                                     picture.left, picture.top, item.picture.output_width,
                                     item.picture.output_height, *colour));
    // The P010 buffer stays alive while the mapper builds its own output, so its real capacity
    // joins the held total before mapping starts.
    if (picture.bytes.capacity() > kCeiling - held) return system_image_budget_error();
    held += picture.bytes.capacity();
    const ImageOrientation orientation = item.exif_orientation.value_or(ImageOrientation::Unchanged);
    // The orientation goes to the mapper, so this route has no separate apply_orientation step.
    // NotRead is passed as Unchanged.
    BRIVANTA_TRY(BgraImage mapped,
                 map_hdr_p010_to_sdr(choice, item.picture.output_width, item.picture.output_height,
                                     orientation == ImageOrientation::NotRead ? ImageOrientation::Unchanged
                                                                              : orientation,
                                     held, byte_budget, cancel, frame));
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    SystemImageResult result;
    DecodedImage& image = result.image;
    // Width and height come from the mapped picture, while the encoded size below keeps the coded
    // dimensions of the bitstream. The encoded byte size, image count and item identity are left
    // for decode_with_system_decoder to fill in.
    image.width = mapped.width;
    image.height = mapped.height;
    image.encoded_width = item.picture.coded_width;
    image.encoded_height = item.picture.coded_height;
    image.orientation = orientation == ImageOrientation::NotRead ? ImageOrientation::Unchanged : orientation;
    image.source_color_type = SourceColorType::None;
    image.source_format = ImageSourceFormat::Heif;
    image.pixels = std::move(mapped);
    image.color.facts.icc_status = IccReadStatus::Absent;
    image.color.facts.exif_status = ExifReadStatus::Absent;
    image.color.facts.header_facts_read = true;
    image.color.facts.bit_depth = 10;
    image.color.facts.color_model = colour_model_of(item.picture.sample_model);
    image.color.facts.orientation = image.orientation;
    image.color.state = ColorState::HdrMappedToSrgbPreview;
    image.color_note = core::BilingualText{
        "HDR已按固定100nit策略生成SDR预览；编辑及另存使用此8位副本，不保留原HDR精度。",
        "HDR mapped to a fixed 100-nit SDR preview; editing and saving use this 8-bit copy, without "
        "the original HDR precision."};
    result.bit_depth = 10;
    result.container_colour = item.container_colour;
    result.bitstream_colour = item.picture.colour;
    result.hdr_mapped = true;
    // The preview is sRGB of our own making: no source profile or EXIF travels with it.
    BRIVANTA_TRY(image.metadata, build_decoded_export_metadata(image.color, std::nullopt, std::nullopt));
    return std::optional(std::move(result));
}

// The container's colour description decides alone when it is usable; the bitstream's is asked
// only when the container has none or its full_range is 2. So a container transfer of 13 gives
// false even if the bitstream says 16, while a container with full_range 2 beside a bitstream with
// transfer 18 and full_range 0 gives true.
bool has_hdr_signal(const HeifImageItem& item) {
    const auto hdr = [](std::uint16_t transfer) { return transfer == 16 || transfer == 18; };
    if (item.container_colour && item.container_colour->full_range != 2)
        return hdr(item.container_colour->transfer);
    return item.picture.colour.full_range != 2 && hdr(item.picture.colour.transfer);
}

SourceColorModel colour_model_of(CodedSampleModel model) {
    switch (model) {
    case CodedSampleModel::Grayscale: return SourceColorModel::Grey;
    case CodedSampleModel::Unknown: return SourceColorModel::Other;
    // Every sample model other than the two above is reported as Rgb.
    default: return SourceColorModel::Rgb;
    }
}

// Only an 8-bit item with an ICC profile and no PQ or HLG signal is converted; every other item
// keeps the decoder's pixels and says why in its note.
core::Result<ColorManagedImage> process_system_image_colour(
    BgraImage image, const HeifImageItem& item,
    std::optional<std::span<const std::uint8_t>> profile, std::uint64_t held,
    const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    BRIVANTA_TRY_VOID(check_decoded_canvas_budget(image.width, image.height, kCeiling));
    const core::BilingualText over_budget{"系统图片颜色处理超过256MiB可见缓冲预算",
                                          "System image color processing exceeds the 256 MiB "
                                          "visible-buffer budget"};
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    // The sum below and the later steps take four bytes per pixel for granted, so a buffer of any
    // other size is refused first.
    if (image.pixels.size() != 4 * pixels)
        return invalid_system_image(
            {"系统图片颜色缓冲与尺寸不一致", "System image color buffer does not match its dimensions"});
    const std::uint64_t icc_length = profile ? profile->size() : 0;
    std::uint64_t total = 0;
    // The terms are the decoded pixels, what the caller holds, a second canvas, six bytes per
    // column, the profile and the built-in sRGB size. For 4000x3000 with an exact-size buffer and
    // no profile that is 48,000,000 + 48,000,000 + 24,000 + 588 = 96,024,588, which leaves
    // 168,216,564 bytes for `held`. As total never passes the ceiling, comparing each term with
    // the remainder cannot overflow.
    for (const std::uint64_t term : {std::uint64_t{image.pixels.capacity()}, held, 4 * pixels,
                                     std::uint64_t{6} * image.width, icc_length, kBuiltinSrgbBytes}) {
        if (term > kColourCeiling - total) return system_image_message(over_budget);
        total += term;
    }
    if (icc_length > kMaxHeifIccProfile) return system_image_message(over_budget);
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));

    ImageSourceFacts facts;
    facts.icc_length = profile ? std::optional(icc_length) : std::nullopt;
    facts.icc_stored_bytes = icc_length;
    facts.icc_status = profile ? IccReadStatus::Present : IccReadStatus::Absent;
    facts.exif_status = ExifReadStatus::Absent;
    facts.header_facts_read = true;
    facts.bit_depth = item.picture.bit_depth;
    facts.color_model = colour_model_of(item.picture.sample_model);
    facts.orientation = item.exif_orientation.value_or(ImageOrientation::Unchanged);
    const bool hdr = has_hdr_signal(item);
    if (profile && item.picture.bit_depth == 8 && !hdr) {
        // The pixels are moved into the conversion, so a failure cannot fall back to the
        // unconverted copy and has to be returned as an error.
        auto managed = color_manage_decoded_image(std::move(image), facts, profile, cancel);
        if (!managed) {
            // A cancel is turned into this decoder's own cancel error, so that callers do not take
            // it for a damaged image; other failures keep their message but become invalid-image
            // errors.
            if (core::is_cancelled_error(managed.error())) return system_image_cancelled();
            return invalid_system_image(managed.error().message());
        }
        return managed;
    }
    // From here on the pixels are passed through unchanged, and the state records that the source
    // signal was not mapped.
    ColorManagedImage still{{facts, std::nullopt, ColorState::SourceSignalNotMapped},
                            std::move(image), std::nullopt};
    std::optional<core::Error> invalid_profile;
    if (profile) {
        // Reached only with a profile that will not be applied, because the item is HDR or not
        // 8-bit. A valid profile still has its summary recorded; an invalid one does not fail the
        // image and is only mentioned in the note.
        auto summary = validate_icc_profile(*profile);
        if (summary) {
            still.record.summary = *summary;
        } else {
            invalid_profile = summary.error();
        }
    }
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    core::BilingualText note =
        item.picture.bit_depth == 8 && !hdr
            ? core::BilingualText{"无ICC配置，来源颜色信号尚未映射到sRGB。",
                                  "No ICC profile; source color signal is not mapped to sRGB."}
            : core::BilingualText{"来源HDR或高位深尚未映射到sRGB，未应用ICC。",
                                  "Source HDR or high bit depth has not been mapped to sRGB; ICC "
                                  "was not applied."};
    if (invalid_profile) {
        note.zh += " ICC配置无效：" + invalid_profile->message().zh;
        note.en += " Invalid ICC profile: " + invalid_profile->message().en;
    }
    still.note = std::move(note);
    return still;
}

// The note of a still: the route's note when the HDR route fell back, else the fixed preview
// sentence; the colour note follows either (a space between them in English).
core::BilingualText system_image_note(const std::optional<core::BilingualText>& route_note,
                                      const std::optional<core::BilingualText>& colour_note) {
    core::BilingualText note = route_note.value_or(core::BilingualText{
        "系统8位预览；HDR映射未验证。", "System 8-bit preview; HDR mapping is unverified."});
    if (colour_note) {
        // The fixed Chinese sentence ends in a full-width stop and needs no gap; the route note
        // ends in an error message, so a space is put after it.
        note.zh += (route_note ? " " : "") + colour_note->zh;
        note.en += " " + colour_note->en;
    }
    return note;
}

} // namespace

// Adds a file's length to the bytes held, where `other` must already include that file and so can
// never be smaller than it. Zero lengths are refused and the sum is always strictly below
// kCeiling: 1,000,000 with 4,000,000 gives 5,000,000. Comparing against kCeiling - other avoids
// overflow, and is sound only because other >= kCeiling was ruled out before it.
core::Result<std::uint64_t> check_system_buffer_sum(std::uint64_t length, std::uint64_t other) {
    if (length == 0 || length > kCeiling || other < length || other >= kCeiling ||
        length >= kCeiling - other)
        return system_image_budget_error();
    return length + other;
}

// Returns the size of the BGRA output, 4 bytes per pixel, once the whole decode is known to fit.
// The canvas test comes first so that the products below work on accepted dimensions.
core::Result<std::uint64_t> check_system_pixel_budget(std::uint64_t file_length,
                                                      std::uint64_t held_with_file,
                                                      std::uint32_t width, std::uint32_t height,
                                                      std::uint32_t native_bytes_per_pixel,
                                                      std::uint64_t output_budget) {
    if (!canvas_ok(width, height)) return system_image_budget_error();
    BRIVANTA_TRY(const std::uint64_t sum, check_system_buffer_sum(file_length, held_with_file));
    const std::uint64_t pixels = std::uint64_t{width} * height;
    // Each pixel is charged 8 bytes plus the native ones. At 4 native bytes a 4000x3000 image adds
    // 12 * 12,000,000 = 144,000,000 to the file sum, and its 48,000,000 bytes of output must also
    // fit output_budget.
    const std::uint64_t total = sum + (8 + std::uint64_t{native_bytes_per_pixel}) * pixels;
    if (4 * pixels > output_budget || total > kCeiling) return system_image_budget_error();
    return 4 * pixels;
}

// `held_bytes` must already include `bytes`, and `item_index` counts the preflight's candidates,
// not the file's item ids. Each failure is returned as an error; only an unavailable or
// unsupported HDR route is turned into a note.
core::Result<SystemImageResult> decode_with_system_decoder(std::span<const std::uint8_t> bytes,
                                                           std::uint64_t held_bytes,
                                                           BmffImageKind kind,
                                                           std::uint32_t item_index,
                                                           std::uint64_t output_budget,
                                                           const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    if (bytes.empty() || bytes.size() > held_bytes || held_bytes > kHeldCeiling)
        return system_image_budget_error();
    // The caller's `kind` must agree with the bytes, because the HDR route and the reported source
    // format below rely on `kind` alone.
    BRIVANTA_TRY(const BmffImageKind detected, detect_image_format(bytes));
    if (detected == BmffImageKind::NotBmff || detected != kind)
        return invalid_system_image(
            {"系统图片格式与ftyp声明不一致", "System image format does not match ftyp"});
    BRIVANTA_TRY(const HeifDirectory directory, preflight_system_image(bytes, output_budget, cancel));
    // decode_composed_item and the lookups below index the candidates without a check of their
    // own, so this test has to stay ahead of them.
    if (item_index >= directory.candidates.size()) return heif_invalid();
    // A 10-bit PQ or HLG HEIC item is mapped at full precision first; where that route is
    // unavailable or unsupported the 8-bit copy follows with a note saying why.
    std::optional<core::BilingualText> route_note;
    // Three outcomes follow: a mapped picture is returned at once, an empty result goes on
    // silently to the 8-bit route, and an error is sorted by its kind below.
    auto hdr = decode_hdr_item_as_sdr_preview(directory, item_index, kind, held_bytes, output_budget, cancel);
    if (hdr && *hdr) {
        SystemImageResult& mapped = **hdr;
        // Fills in what the HDR route leaves unset, since it is given the directory and the item
        // but not the input bytes.
        mapped.image.encoded_size = bytes.size();
        mapped.image_count = static_cast<std::uint32_t>(directory.candidates.size());
        mapped.item_index = item_index;
        mapped.item_id = directory.candidates[item_index].id;
        mapped.primary = item_index == 0;
        return std::move(mapped);
    }
    if (!hdr) {
        const auto kind_of = system_image_error_kind(hdr.error());
        // Cancels, budget overruns and invalid data end the decode here; retrying them on the
        // 8-bit route would hide the real cause.
        if (kind_of != SystemImageErrorKind::Unavailable && kind_of != SystemImageErrorKind::Unsupported)
            return std::unexpected(std::move(hdr).error());
        route_note = core::BilingualText{"高精度HDR入口不可用，当前为未映射的系统8位副本：" + hdr.error().message().zh,
                                         "High-precision HDR decoding is unavailable; showing an unmapped system "
                                         "8-bit copy: " + hdr.error().message().en};
    }
    const HeifImageItem& item = directory.candidates[item_index];
    BRIVANTA_TRY(BgraImage decoded, item.composed()
                                        ? decode_composed_item(bytes, held_bytes, directory, item_index,
                                                               output_budget, cancel)
                                        : decode_plain_item(bytes, held_bytes, directory, item_index,
                                                            output_budget, cancel));
    const ImageOrientation orientation = item.exif_orientation.value_or(ImageOrientation::NotRead);
    // Done before colour processing, so that every later size is that of the turned picture. A
    // 4000x3000 item with a quarter-turn orientation is reported as 3000x4000, while its encoded
    // size stays as coded.
    if (orientation != ImageOrientation::NotRead && orientation != ImageOrientation::Unchanged)
        decoded = apply_orientation(decoded, orientation);
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    BRIVANTA_TRY(const auto profile, heif_item_icc_profile(directory, item_index));
    BRIVANTA_TRY(const std::uint64_t directory_memory, estimate_heif_directory_memory(directory));
    // Both decode routes have already refused held_bytes above kCeiling, so the subtraction cannot
    // wrap.
    if (directory_memory > kCeiling - held_bytes) return system_image_budget_error();
    BRIVANTA_TRY(ColorManagedImage still,
                 process_system_image_colour(std::move(decoded), item, profile,
                                             held_bytes + directory_memory, cancel));
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));

    SystemImageResult result;
    DecodedImage& image = result.image;
    image.encoded_size = bytes.size();
    // The size has to be read before still.image is moved into the result further down.
    image.width = still.image.width;
    image.height = still.image.height;
    image.encoded_width = item.picture.coded_width;
    image.encoded_height = item.picture.coded_height;
    image.orientation = orientation == ImageOrientation::NotRead ? ImageOrientation::Unchanged
                                                                  : orientation;
    image.source_color_type = SourceColorType::None;
    image.source_format = kind == BmffImageKind::Avif ? ImageSourceFormat::Avif
                                                      : ImageSourceFormat::Heif;
    image.pixels = std::move(still.image);
    image.color = std::move(still.record);
    // route_note is set only when the HDR route was tried and failed; otherwise the fixed preview
    // sentence opens the note.
    image.color_note = system_image_note(route_note, still.note);
    // Only a still converted to sRGB has export facts to offer (without the source profile, which
    // no longer describes its pixels); the unmapped copies carry none.
    if (image.color.state == ColorState::ConvertedWithIcc) {
        BRIVANTA_TRY(image.metadata,
                     build_decoded_export_metadata(image.color, std::nullopt, std::nullopt));
    }
    result.image_count = static_cast<std::uint32_t>(directory.candidates.size());
    result.item_index = item_index;
    result.item_id = item.id;
    result.bit_depth = item.picture.bit_depth;
    result.container_colour = item.container_colour;
    result.bitstream_colour = item.picture.colour;
    // The first candidate in the directory is the one reported as primary, as on the HDR route.
    result.primary = item_index == 0;
    return result;
}

} // namespace brivanta::image
