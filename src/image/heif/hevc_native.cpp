/*
 * Decodes one HEVC item with libde265 and packs the picture as P010. The item is checked first,
 * then its access unit is measured, built and pushed whole into a decoder. Decode calls follow
 * until a picture can be peeked, and that picture is checked against the item and copied out while
 * the decoder still owns it. The memory rule is applied with planned sizes before the large
 * buffers are made and again with their real capacity afterwards. Failures leave as errors, and
 * the decoder is freed on every path.
 */
#include "image/heif/hevc_native.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "image/heif/codec_libraries.hpp"
#include "image/heif/system_image_error.hpp"

namespace brivanta::image {

namespace {

// The decode calls one picture may take beyond one a unit: parameter sets and slices each take
// one, the flush and the picture's output a few more.
constexpr std::uint32_t kSpareDecodeCalls = 32;

// Carries the library table because the free function is reached through it. The table must
// therefore outlive the unique_ptr that holds this deleter.
struct DecoderFree {
    const De265Library* de265;
    void operator()(de265_decoder_context* context) const { de265->free_decoder(context); }
};

// Only the colours the route can declare: BT.709 or BT.2020 primaries and matrix, PQ or HLG, a
// signalled range.
bool declarable(const CicpColour& colour) {
    // Each field is tested on its own, so primaries 1 with matrix 9 passes too.
    return (colour.primaries == 1 || colour.primaries == 9) &&
           (colour.transfer == 16 || colour.transfer == 18) &&
           (colour.matrix == 1 || colour.matrix == 9) && colour.full_range != 2;
}

core::Result<void> check_item(const NativeHevcItem& item) {
    const CodedPictureInfo& picture = item.picture;
    // Presence is tested before the dereference: an item without a container colour gets the same
    // refusal as one with an undeclarable colour.
    if (!item.container_colour || !declarable(*item.container_colour)) return native_hdr_refusal();
    // The side limits are inclusive: a width of 48 or 4096 passes, 4097 is refused. The copy later
    // relies on the 10-bit depth accepted here and checks it again on the decoded picture.
    if (picture.bit_depth != 10 || picture.sample_model != CodedSampleModel::Ycc ||
        picture.coded_width < 48 || picture.coded_width > 4096 || picture.coded_height < 48 ||
        picture.coded_height > 2304 || picture.colour.full_range == 2 ||
        picture.colour != *item.container_colour)
        return native_hdr_refusal();
    return {};
}

core::Error decoder_error(de265_error error) {
    // A lack of memory is reported as a budget refusal; every other libde265 code counts as an
    // invalid bitstream.
    if (error == DE265_ERROR_OUT_OF_MEMORY) return coded_canvas_budget_error();
    return invalid_native_hevc();
}

// The picture libde265 gave, checked against the item and packed as P010.
core::Result<NativeP010Picture> copy_p010_planes(const De265Library& de265, const de265_image* image,
                                                 const NativeHevcItem& item,
                                                 std::uint64_t held, std::uint64_t access_unit,
                                                 std::uint64_t output_budget,
                                                 const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    const CodedPictureInfo& picture = item.picture;
    const int width = de265.get_image_width(image, 0);
    const int height = de265.get_image_height(image, 0);
    if (de265.get_chroma_format(image) != de265_chroma_420) return native_hdr_refusal();
    // HEVC codes luma and chroma depth separately, so a 10-bit luma plane says nothing about the
    // other two.
    for (int channel = 0; channel < 3; ++channel) {
        if (de265.get_bits_per_pixel(image, channel) != 10) return native_hdr_refusal();
    }
    NativeP010Picture p010;
    // A negative size becomes 0 here instead of turning into a huge unsigned value in the cast.
    p010.width = static_cast<std::uint32_t>(std::max(width, 0));
    p010.height = static_cast<std::uint32_t>(std::max(height, 0));
    // The decoder may hand back the full coded canvas or one already cropped. With a coded size of
    // 1920 × 1088 and an output of 1920 × 1080, a picture 1088 high takes the item's crop offsets,
    // one 1080 high keeps 0, 0, and any other size is refused.
    const bool coded = p010.width == picture.coded_width && p010.height == picture.coded_height;
    const bool output = p010.width == picture.output_width && p010.height == picture.output_height;
    if (!coded && !output) return native_hdr_refusal();
    if (!output) {
        p010.left = picture.crop_left;
        p010.top = picture.crop_top;
    }
    BRIVANTA_TRY(const std::uint64_t frame, p010_frame_bytes(p010.width, p010.height));
    const std::uint32_t chroma_width = p010.width / 2;
    const std::uint32_t chroma_height = p010.height / 2;
    // The chroma loops below index both planes by these halved sizes, so a smaller Cb or Cr plane
    // would be read past its end.
    if (de265.get_image_width(image, 1) != static_cast<int>(chroma_width) ||
        de265.get_image_height(image, 1) != static_cast<int>(chroma_height) ||
        de265.get_image_width(image, 2) != static_cast<int>(chroma_width) ||
        de265.get_image_height(image, 2) != static_cast<int>(chroma_height))
        return invalid_native_hevc();
    int strides[3] = {};
    const std::uint8_t* planes[3] = {};
    for (int channel = 0; channel < 3; ++channel) {
        planes[channel] = de265.get_image_plane(image, channel, &strides[channel]);
        const std::uint32_t row = channel == 0 ? p010.width : chroma_width;
        // Strides are in bytes and a sample takes two, so a 1920-wide picture needs at least 3840
        // for luma and 1920 for each chroma plane. A negative stride fails here as well, which the
        // unsigned row arithmetic below depends on.
        if (planes[channel] == nullptr || strides[channel] < static_cast<int>(2 * row))
            return invalid_native_hevc();
    }
    const std::uint32_t allowance = native_output_allowance(picture);
    // Repeated with the size of the picture that really came out, before its buffer is allocated.
    // The caller's access unit is still in memory during the copy, so its capacity is passed
    // along.
    BRIVANTA_TRY_VOID(check_native_decode_budget(item, held, access_unit, access_unit, allowance,
                                                 frame, output_budget));
    // Rows are packed without padding, whatever stride the decoder uses.
    p010.stride = 2ull * p010.width;
    try {
        p010.bytes.resize(static_cast<std::size_t>(frame));
    } catch (const std::bad_alloc&) {
        return coded_canvas_budget_error();
    }
    // libde265's samples are host words holding the value in their low ten bits; P010 keeps it
    // in the high ten, little-endian.
    const auto put = [&p010](std::size_t at, const std::uint8_t* sample) {
        std::uint16_t value = 0;
        std::memcpy(&value, sample, 2);
        // Ten bits shifted by six just fit: 1023 becomes 65472. A value of 1024 would become 65536
        // and wrap to 0, so it is refused rather than stored as black.
        if (value > 1023) return false;
        value = static_cast<std::uint16_t>(value << 6);
        // Writing the low byte first by hand keeps the output little-endian on any host: 512
        // becomes 0x8000 and is stored as 00 80.
        p010.bytes[at] = static_cast<std::uint8_t>(value);
        p010.bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
        return true;
    };
    for (std::uint32_t y = 0; y < p010.height; ++y) {
        // Probed once a row, so a cancel waits for at most one row of samples.
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
        const std::uint8_t* row = planes[0] + std::size_t{y} * static_cast<std::size_t>(strides[0]);
        for (std::uint32_t x = 0; x < p010.width; ++x) {
            if (!put(y * p010.stride + 2ull * x, row + 2ull * x)) return invalid_native_hevc();
        }
    }
    // The chroma rows follow the last luma row directly: for 1920 × 1080 they start at 3840 × 1080
    // = 4,147,200.
    const std::uint64_t chroma_start = p010.stride * p010.height;
    for (std::uint32_t y = 0; y < chroma_height; ++y) {
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
        const std::uint8_t* cb = planes[1] + std::size_t{y} * static_cast<std::size_t>(strides[1]);
        const std::uint8_t* cr = planes[2] + std::size_t{y} * static_cast<std::size_t>(strides[2]);
        for (std::uint32_t x = 0; x < chroma_width; ++x) {
            // A Cb, Cr pair takes four bytes and covers two luma columns, so chroma rows share the
            // luma stride. The pair at x = 5 fills bytes 20 to 23 of its row, Cb first.
            const std::size_t at = chroma_start + y * p010.stride + 4ull * x;
            if (!put(at, cb + 2ull * x) || !put(at + 2, cr + 2ull * x)) return invalid_native_hevc();
        }
    }
    // The vector may have reserved more than was asked for, so the rule is applied again to the
    // real capacity.
    BRIVANTA_TRY_VOID(check_native_decode_budget(item, held, access_unit, access_unit, allowance,
                                                 p010.bytes.capacity(), output_budget));
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    return p010;
}

} // namespace

core::Result<NativeP010Picture> decode_hevc_item_to_p010(const NativeHevcItem& item,
                                                         std::uint64_t held,
                                                         std::uint64_t output_budget,
                                                         const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    BRIVANTA_TRY_VOID(check_item(item));
    // Which size the decoder will return is not known yet, so the first checks count a frame of
    // the full coded size.
    BRIVANTA_TRY(const std::uint64_t frame,
                 p010_frame_bytes(item.picture.coded_width, item.picture.coded_height));
    const std::uint32_t allowance = native_output_allowance(item.picture);
    // Measuring gives the length without building anything, so an item over budget is refused
    // before the access unit is allocated.
    BRIVANTA_TRY(const std::uint64_t measured, measure_annexb_access_unit(item, cancel));
    BRIVANTA_TRY_VOID(check_native_decode_budget(item, held, measured, measured, allowance, frame,
                                                 output_budget));
    BRIVANTA_TRY(const std::vector<std::uint8_t> access_unit,
                 build_annexb_access_unit(item, measured, cancel));
    // The capacity and the size may differ once the vector exists, so both real values replace the
    // measured one.
    BRIVANTA_TRY_VOID(check_native_decode_budget(item, held, access_unit.capacity(),
                                                 access_unit.size(), allowance, frame, output_budget));
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    // No worker threads: libde265 decodes on this thread, one call at a time.
    BRIVANTA_TRY(const De265Library* library, de265_library());
    const De265Library& de265 = *library;
    // Declared after the access unit, so the decoder is destroyed before the bytes it was fed.
    const std::unique_ptr<de265_decoder_context, DecoderFree> decoder(de265.new_decoder(), {&de265});
    if (!decoder) return coded_canvas_budget_error();
    const de265_error pushed = de265.push_data(decoder.get(), access_unit.data(),
                                               static_cast<int>(access_unit.size()), 0, nullptr);
    if (!de265.is_ok(pushed)) return decoder_error(pushed);
    // Marks the end of the stream. Without it the decoder could hold the picture back, waiting for
    // data that will not come.
    const de265_error flushed = de265.flush_data(decoder.get());
    if (!de265.is_ok(flushed)) return decoder_error(flushed);
    // Every unit takes a call or two; a picture that has not come out after that many more is
    // refused like a decoder that never finishes.
    const std::uint32_t units = de265.get_number_of_nal_units_pending(decoder.get()) > 0
                                    ? static_cast<std::uint32_t>(de265.get_number_of_nal_units_pending(decoder.get()))
                                    : 0;
    // With five units pending, at most 37 calls are made.
    for (std::uint32_t call = 0; call < units + kSpareDecodeCalls; ++call) {
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
        int more = 0;
        const de265_error decoded = de265.decode(decoder.get(), &more);
        BRIVANTA_TRY_VOID(check_system_cancel(cancel));
        // Waiting for input is no failure at this point: the picture may already be complete, so
        // the peek below decides.
        if (!de265.is_ok(decoded) && decoded != DE265_ERROR_WAITING_FOR_INPUT_DATA)
            return decoder_error(decoded);
        // Peeking leaves the picture in the decoder's hands, so the planes must be copied before
        // this function returns and frees it.
        if (const de265_image* image = de265.peek_next_picture(decoder.get())) {
            return copy_p010_planes(de265, image, item, held, access_unit.capacity(), output_budget, cancel);
        }
        // Nothing is left to decode and no picture came out, so the access unit held no complete
        // one.
        if (more == 0) return invalid_native_hevc();
    }
    // Reached only when the call bound runs out while the decoder still reports more work.
    return unsupported_system_image({"系统HEVC解码未在有界调用内完成单帧",
                                     "System HEVC decoding did not finish one frame within the "
                                     "bounded call count"});
}

} // namespace brivanta::image
