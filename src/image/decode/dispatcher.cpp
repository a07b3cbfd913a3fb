#include "image/decode/dispatcher.hpp"

#include <optional>
#include <variant>

#include "core/checked_math.hpp"
#include "image/codecs/decoder.hpp"
#include "image/codecs/decoder_table.hpp"
#include "image/colour/color_management.hpp"
#include "image/decode/container_metadata.hpp"
#include "image/decode/export_record.hpp"
#include "image/decode/image_view.hpp"
#include "image/decode/orientation.hpp"
#include "image/decode/output_budget.hpp"
#include "image/decode/whole_view.hpp"
#include "image/decode/wide_conversion.hpp"
#include "image/decode/workspace_checks.hpp"
#include "image/exr/decoder.hpp"
#include "image/heif/bmff_recognition.hpp"
#include "image/heif/system_decoder.hpp"
#include "image/icon/directory.hpp"
#include "image/jpeg/preflight.hpp"
#include "image/metadata/exif_extract.hpp"
#include "image/psd/view.hpp"
#include "image/svg/prescan.hpp"
#include "image/svg/rasterizer.hpp"
#include "image/tiff/decoder.hpp"
#include "image/tiff/structure.hpp"

namespace brivanta::image {

namespace {

using core::checked_add;
using core::Error;

// The buffer a decoder reads the view through.
constexpr std::uint64_t kViewReadBuffer = 8192;
// Held beside the source and the view while the view is read whole: the 16 MiB resident reserve
// and 4 MiB for the decoder's start.
constexpr std::uint64_t kWholeInputReserve = 20'971'520;

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool is_shared(DecodeBudgetMode mode) { return mode != DecodeBudgetMode::Own; }

bool starts_with_jpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 0xff && bytes[1] == 0xd8;
}

// The streaming mode reads only the formats whose decoders stream: PNG, BMP and JPEG.
bool is_streaming_format(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 8 &&
        std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin()))
        return true;
    return starts_with(bytes, "BM") || starts_with_jpeg(bytes);
}

Error decoder_limit_error() {
    return Error::budget(
        {"图片解码器内存超过分配上限", "Image decoder memory exceeds its allocation limit"});
}

// The terms of the budget fixed before the decoder runs: S the accounted source, T the source
// total (S plus the profile and EXIF the metadata walk keeps), V the view bytes (the view's table,
// its replacements and the read buffer), J the JPEG workspace and C the whole-input buffer: the
// view joined into one piece for a decoder that parses one piece (0 while the view is one piece
// of the source, which the decoder reads in place).
struct FixedTerms {
    DecodeBudgetMode mode = DecodeBudgetMode::Own;
    std::uint64_t source_total = 0;
    std::uint64_t view_bytes = 0;
    std::uint64_t whole_input = 0;
    std::optional<JpegPreflight> preflight;
    std::optional<FormatWorkspace> workspace;
    std::optional<ExrDecodePlan> exr_plan; // the OpenEXR check's approved source
    std::uint64_t output_budget = kDecodeCeiling;
    std::uint64_t profile_bytes = 0; // P, the source profile's length
};

// Every check the dispatcher makes on the header a decoder reports, run before the decoder
// allocates its pixels. It keeps the admitted header for the steps after the decode.
class DispatchAllowance final : public DecodeAllowance {
public:
    // `container_orientation`, when the container's metadata declared one, replaces what the
    // decoder reports: the budget of the turned copy is counted for the orientation applied.
    DispatchAllowance(const FixedTerms& terms, std::optional<ImageOrientation> container_orientation)
        : terms_(terms), container_orientation_(container_orientation) {}

    core::Result<void> admit(const DecoderHeader& decoder_header) override {
        DecoderHeader header = decoder_header;
        if (container_orientation_) header.orientation = *container_orientation_;
        const std::uint64_t pixels = std::uint64_t{header.width} * header.height;
        const auto decoded = core::checked_mul(pixels, bytes_per_pixel(header.color_type));
        if (!decoded) return shared_budget_error();
        BRIVANTA_TRY_VOID(check_agreement(header, *decoded));
        BRIVANTA_TRY_VOID(check_decoded_dimensions(header.width, header.height, *decoded));
        if (4 * pixels > terms_.output_budget) {
            return Error::budget(
                {"图片超过当前读取预算", "Image exceeds the current output budget"});
        }
        const OutputTerms output = output_terms(header, *decoded, terms_.view_bytes);
        if (is_shared(terms_.mode)) {
            BRIVANTA_TRY_VOID(check_shared_budget_sum(
                {terms_.source_total, terms_.view_bytes, kResidentReserve, terms_.whole_input,
                 jpeg_workspace(), decode_workspace(), *decoded}));
            BRIVANTA_TRY_VOID(check_bgra_output_budget(output));
        }
        BRIVANTA_TRY_VOID(check_sixteen_bit(output));
        BRIVANTA_TRY_VOID(check_allocation_room(header.workspace_bytes, *decoded));
        header_ = header;
        decoded_bytes_ = *decoded;
        return {};
    }

    // The checks that follow the decode, with the real sizes and no view any more.
    core::Result<void> recheck_after_decode() const {
        const OutputTerms output = output_terms(header_, decoded_bytes_, 0);
        if (is_shared(terms_.mode)) BRIVANTA_TRY_VOID(check_bgra_output_budget(output));
        return check_sixteen_bit(output);
    }

    const DecoderHeader& header() const { return header_; }
    std::uint64_t decoded_bytes() const { return decoded_bytes_; }

private:
    std::uint64_t jpeg_workspace() const {
        return terms_.preflight ? terms_.preflight->workspace_bytes : 0;
    }
    std::uint64_t decode_workspace() const {
        return terms_.workspace ? terms_.workspace->decode_workspace : 0;
    }

    OutputTerms output_terms(const DecoderHeader& header, std::uint64_t decoded,
                             std::uint64_t view_bytes) const {
        return {header.width,        header.height,       header.color_type,    decoded,
                header.orientation,  terms_.source_total, view_bytes,           terms_.profile_bytes,
                terms_.output_budget};
    }

    // A decoder that reads another size than the preflight or the workspace check saw is refused:
    // the budget was made for the declared image.
    core::Result<void> check_agreement(const DecoderHeader& header, std::uint64_t decoded) const {
        if (terms_.preflight && (header.width != terms_.preflight->width ||
                                 header.height != terms_.preflight->height)) {
            return shared_budget_error();
        }
        if (terms_.workspace &&
            (header.width != terms_.workspace->width || header.height != terms_.workspace->height ||
             decoded > terms_.workspace->decoded_maximum)) {
            return shared_budget_error();
        }
        return {};
    }

    static core::Result<void> check_sixteen_bit(const OutputTerms& output) {
        switch (output.color_type) {
        case SourceColorType::L16:
        case SourceColorType::La16:
            return check_gray16_budget(output);
        case SourceColorType::Rgb16:
        case SourceColorType::Rgba16:
            return check_high_precision_budget(output);
        default:
            return {};
        }
    }

    // The decoder's own allocations may take 256 MiB less what is reserved: in the shared modes
    // the source, view, reserve and JPEG terms, in every mode the decoded samples. Its whole-image
    // workspace must fit what is left, and a workspace check's floor must remain.
    core::Result<void> check_allocation_room(std::uint64_t decoder_workspace,
                                             std::uint64_t decoded) const {
        std::uint64_t room = kDecodeCeiling;
        const auto reserve = [&room](std::uint64_t term) {
            if (term > room) return false;
            room -= term;
            return true;
        };
        if (is_shared(terms_.mode)) {
            for (const std::uint64_t term :
                 {terms_.source_total, terms_.view_bytes, kResidentReserve, terms_.whole_input,
                  jpeg_workspace()}) {
                if (!reserve(term)) return decoder_limit_error();
            }
        }
        if (!reserve(decoded)) return decoder_limit_error();
        if (terms_.workspace && room < terms_.workspace->allocation_floor)
            return shared_budget_error();
        if (decoder_workspace > room) return decoder_limit_error();
        return {};
    }

    const FixedTerms& terms_;
    std::optional<ImageOrientation> container_orientation_;
    DecoderHeader header_;
    std::uint64_t decoded_bytes_ = 0;
};

core::Result<void> check_entry(const DecodeRequest& request, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    BRIVANTA_TRY_VOID(check_input_file_size(request.bytes.size()));
    if (request.capacity < request.bytes.size() || request.capacity > kDecodeCeiling) {
        return Error::budget(
            {"图片来源缓冲超过预算或小于实际数据",
             "Image source buffer exceeds its budget or is smaller than its data"});
    }
    if (request.mode == DecodeBudgetMode::SharedStreaming && !is_streaming_format(request.bytes)) {
        return Error::budget({"此格式尚未开放共享驻留预算读取",
                              "This format is not yet available for shared-budget reading"});
    }
    return {};
}

// The general route: the format named by the decoder table, its decoder run through the
// allowance, the orientation applied, and the sums after the decode.
core::Result<DecodedImage> decode_general(const DecodeRequest& request,
                                          const FixedTerms& fixed_terms,
                                          const core::CancelToken& cancel) {
    // The container's own metadata is read before any decoder runs: a structural fault there
    // refuses the file, the EXIF orientation of PNG, JPEG and WebP comes from it, and the profile
    // and supported EXIF it keeps count beside the source in every shared sum (T = S + M).
    ContainerMetadata metadata;
    std::optional<ImageOrientation> container_orientation;
    if (request.kind == IconPayloadKind::WholeFile) {
        BRIVANTA_TRY(metadata, read_container_metadata(request.bytes, cancel));
        if (metadata.facts.orientation != ImageOrientation::NotRead)
            container_orientation = metadata.facts.orientation;
    }
    FixedTerms terms = fixed_terms;
    // M: the profile and the supported EXIF the walk keeps.
    const auto kept_metadata = checked_add(
        std::uint64_t{metadata.profile ? metadata.profile->capacity() : 0},
        metadata.supported_exif && *metadata.supported_exif
            ? estimate_exif_summary_bytes(**metadata.supported_exif)
            : std::uint64_t{0});
    if (!kept_metadata)
        return Error::budget({"图片元数据容量溢出", "Image metadata capacity overflow"});
    const auto total = checked_add(terms.source_total, *kept_metadata);
    if (!total) return Error::budget({"图片来源容量溢出", "Image source capacity overflow"});
    terms.source_total = *total;
    terms.profile_bytes = metadata.profile ? metadata.profile->size() : 0;
    // V: the view that presents the file with the walk's edits applied, and its read buffer.
    BRIVANTA_TRY(ImageView view, ImageView::build(request.bytes, metadata.edits, cancel));
    BRIVANTA_TRY(const std::uint64_t view_storage, view.storage_bytes());
    const auto view_bytes = checked_add(view_storage, kViewReadBuffer);
    if (!view_bytes) {
        return Error::budget(
            {"图片分段缓冲容量溢出", "Image segmented-buffer capacity overflow"});
    }
    terms.view_bytes = *view_bytes;
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    const DecoderEntry* entry = find_decoder(request.bytes);
    if (entry == nullptr)
        return Error::bad_input({"无法识别图片文件头", "Unknown image file header"});
    const bool shared = is_shared(terms.mode);
    if (terms.mode == DecodeBudgetMode::Shared && !terms.workspace &&
        request.kind != IconPayloadKind::IconDib) {
        const auto format = entry->format;
        if (format != ImageSourceFormat::Png && format != ImageSourceFormat::Jpeg &&
            format != ImageSourceFormat::Bmp) {
            return shared_budget_error();
        }
    }
    if (terms.workspace) {
        BRIVANTA_TRY_VOID(
            check_shared_budget_sum({terms.source_total, terms.view_bytes, kResidentReserve,
                                     terms.workspace->header_workspace}));
    }
    // The decoder's allocation limit has the source, the view and the reserve taken out first.
    if (shared &&
        !sum_fits({terms.source_total, terms.view_bytes, kResidentReserve}, kDecodeCeiling)) {
        return decoder_limit_error();
    }
    // A decoder that parses its input in one piece reads the view's own memory when the view is
    // one piece of the file (every format but the PNG, JPEG and WebP files whose metadata the walk
    // cut out); otherwise it gets the view read whole, counted as C.
    std::vector<std::uint8_t> joined;
    std::span<const std::uint8_t> one_piece;
    if (const auto piece = view.contiguous()) {
        one_piece = *piece;
    } else if (!entry->reads_view) {
        const auto held = checked_add(terms.source_total, terms.view_bytes);
        const auto base = held ? checked_add(*held, kWholeInputReserve) : std::nullopt;
        if (!base) return shared_budget_error();
        BRIVANTA_TRY(joined, read_whole_view(view, *base, cancel));
        one_piece = joined;
        terms.whole_input = joined.capacity();
    }
    DispatchAllowance allowance(terms, container_orientation);
    // An OpenEXR file checked by its workspace check is decoded from that check's plan; a format
    // that can hold 16-bit samples hands them over as they are, and one that reads a stream reads
    // the view.
    BRIVANTA_TRY(DecodedSamples decoded,
                 terms.exr_plan
                     ? core::Result<DecodedSamples>(
                           decode_planned_openexr(one_piece, *terms.exr_plan, allowance, cancel))
                 : entry->decode_samples != nullptr
                     ? entry->decode_samples({one_piece, &view}, allowance, cancel)
                     : core::Result<DecodedSamples>(entry->decode(one_piece, allowance, cancel)));
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    BRIVANTA_TRY_VOID(allowance.recheck_after_decode());
    const DecoderHeader& header = allowance.header();
    // Icon payloads are never turned: the icon's directory, not the payload, describes the image.
    const ImageOrientation orientation = request.kind == IconPayloadKind::WholeFile
                                             ? header.orientation
                                             : ImageOrientation::Unchanged;
    std::optional<std::span<const std::uint8_t>> profile;
    if (metadata.profile) profile = *metadata.profile;
    ColorManagedImage managed;
    if (auto* wide = std::get_if<WideSamples>(&decoded)) {
        // 16-bit samples reach colour management at full precision; the turn follows on the
        // 8-bit result, which gives the same pixels.
        BRIVANTA_TRY(managed,
                     wide->channels < 3
                         ? convert_gray16_to_bgra(*wide, metadata.facts, profile, terms.source_total,
                                                  terms.output_budget, cancel)
                         : convert_rgb16_image(*wide, metadata.facts, profile, terms.source_total,
                                               terms.output_budget, cancel));
        decoded = BgraImage{};
        if (orientation != ImageOrientation::Unchanged) {
            if (shared && is_quarter_turn(orientation)) {
                BRIVANTA_TRY_VOID(check_shared_budget_sum(
                    {terms.source_total, managed.image.pixels.capacity(),
                     managed.image.pixels.size(), kResidentReserve}));
            }
            managed.image = apply_orientation(managed.image, orientation);
        }
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    } else {
        BgraImage& bgra = std::get<BgraImage>(decoded);
        if (orientation != ImageOrientation::Unchanged) bgra = apply_orientation(bgra, orientation);
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
        if (shared) {
            BRIVANTA_TRY_VOID(check_shared_budget_sum(
                {terms.source_total, allowance.decoded_bytes(), kResidentReserve}));
            BRIVANTA_TRY_VOID(check_color_transform_budget(bgra.width, bgra.height,
                                                           bgra.pixels.capacity(),
                                                           terms.source_total,
                                                           terms.profile_bytes));
            BRIVANTA_TRY_VOID(check_shared_budget_sum(
                {terms.source_total, bgra.pixels.capacity(), kResidentReserve}));
        }
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
        BRIVANTA_TRY(managed,
                     color_manage_decoded_image(std::move(bgra), metadata.facts, profile, cancel));
    }
    const std::uint64_t note_bytes = managed.note ? managed.note->zh.capacity() + managed.note->en.capacity() : 0;
    if (shared) {
        BRIVANTA_TRY_VOID(check_shared_budget_sum({terms.source_total, managed.image.pixels.capacity(),
                                                   terms.profile_bytes, terms.profile_bytes, kResidentReserve,
                                                   note_bytes}));
    }
    BRIVANTA_TRY(auto export_metadata,
                 build_decoded_export_metadata(managed.record, profile, std::move(metadata.supported_exif)));
    if (shared) {
        BRIVANTA_TRY_VOID(check_shared_budget_sum({fixed_terms.source_total, managed.image.pixels.capacity(),
                                                   estimate_decoded_image_bytes(*export_metadata),
                                                   note_bytes}));
    }
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    DecodedImage result;
    result.encoded_size = request.bytes.size();
    result.width = managed.image.width;
    result.height = managed.image.height;
    result.encoded_width = header.width;
    result.encoded_height = header.height;
    result.orientation = orientation;
    result.source_color_type = header.color_type;
    result.source_format =
        request.kind == IconPayloadKind::IconDib ? ImageSourceFormat::Ico : entry->format;
    result.pixels = std::move(managed.image);
    result.color = std::move(managed.record);
    result.color_note = std::move(managed.note);
    result.metadata = std::move(export_metadata);
    return result;
}

// An icon or cursor file: the best entry of its directory, decoded by the icon reader through the
// payload entries in the own mode or the shared one as the caller's decode is. `accounted` is S.
core::Result<DecodedImage> decode_icon_file(const DecodeRequest& request, IconKind kind,
                                            std::uint64_t accounted,
                                            const core::CancelToken& cancel) {
    BRIVANTA_TRY(const IconDirectory directory, read_icon_directory(request.bytes, kind, cancel));
    const bool own = request.mode == DecodeBudgetMode::Own;
    return decode_icon_entry(directory,
                             {pick_best_icon_entry(directory), request.output_budget, accounted,
                              own ? DecodeBudgetMode::Own : DecodeBudgetMode::Shared},
                             cancel);
}

} // namespace

core::Result<DecodedImage> decode_image_source(const DecodeRequest& request,
                                               const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_entry(request, cancel));
    const bool whole_file = request.kind == IconPayloadKind::WholeFile;
    // A Photoshop document shows its stored composite through a reader of its own.
    if (whole_file && starts_with(request.bytes, "8BPS")) {
        return decode_psd_view(request.bytes, request.capacity,
                               is_shared(request.mode) ? request.resident_bytes : 0,
                               request.output_budget, cancel);
    }
    FixedTerms terms;
    terms.mode = request.mode;
    terms.output_budget = request.output_budget;
    const auto accounted =
        checked_add(request.capacity, is_shared(request.mode) ? request.resident_bytes : 0);
    if (!accounted) return shared_budget_error();
    terms.source_total = *accounted;
    if (is_shared(request.mode) && starts_with_jpeg(request.bytes)) {
        const auto strength = request.mode == DecodeBudgetMode::SharedStreaming
                                  ? JpegPreflightStrength::Strict
                                  : JpegPreflightStrength::Lenient;
        BRIVANTA_TRY(terms.preflight, preflight_jpeg_structure(request.bytes, cancel, strength));
    }
    if (whole_file && looks_like_svg_text(request.bytes)) {
        return rasterize_svg_file(request.bytes, terms.source_total, std::nullopt,
                                  request.output_budget, cancel);
    }
    if (whole_file) {
        BRIVANTA_TRY(const BmffImageKind kind, detect_image_format(request.bytes));
        if (kind != BmffImageKind::NotBmff) {
            // HEIF and AVIF stills take the system route: the primary item, checked and
            // rewritten into a file of its own before the decoder library sees it.
            BRIVANTA_TRY(SystemImageResult still,
                         decode_with_system_decoder(request.bytes, terms.source_total, kind, 0,
                                                    request.output_budget, cancel));
            BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
            return std::move(still.image);
        }
    }
    if (terms.source_total > kWorkingCeiling) {
        return Error::budget({"图片来源与元数据预检超过256MiB预算",
                              "Image source and metadata preflight exceed the 256 MiB budget"});
    }
    if (const auto icon = icon_kind_of(request.bytes); whole_file && icon)
        return decode_icon_file(request, *icon, terms.source_total, cancel);
    // The TIFF directory graph is walked before libtiff sees the file: cycles, ranges and
    // metadata sizes are refused by our own parser. The shared modes' workspace check walks it
    // itself and measures the first directory.
    if (!is_shared(request.mode) && kTiffDecoder.sniff(request.bytes)) {
        BRIVANTA_TRY_VOID(inspect_tiff_structure(request.bytes, request.output_budget, cancel));
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    }
    BRIVANTA_TRY(FormatCheck checked,
                 check_format_workspace(request.bytes, request.mode, terms.source_total, cancel));
    terms.workspace = checked.workspace;
    terms.exr_plan = std::move(checked.exr_plan);
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    return decode_general(request, terms, cancel);
}

} // namespace brivanta::image
