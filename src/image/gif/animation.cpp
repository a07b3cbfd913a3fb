/*
 * Plays a GIF by composing its frames on one persistent canvas and handing out copies. Opening
 * checks the budget, file length and dimensions before the canvas is allocated. A request for a
 * frame then takes a slot, reads records up to an image, undoes the previous frame as its disposal
 * asks, draws, and notes how the new frame is to be undone. At the end of the data a fresh decoder
 * may start another pass over the same descriptor. The state lives in GifAnimationSource, whose
 * stopped flag refuses frames after a failure until a restart succeeds.
 */
#include "image/gif/animation.hpp"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "core/file_io/bounded_read.hpp"
#include "image/decode/image_collection.hpp"

namespace brivanta::image {

// The open file and the GIF data's range in it. Reads are positional, so the source owns its
// place in the file and nothing else reads through it.
struct GifSourceFile {
    core::UniqueFd fd;
    // Offset of the first GIF byte in the file, added to the position for the actual read.
    std::uint64_t start = 0;
    // Measured once on opening; reset_gif_decoder refuses to go on when the file no longer matches
    // it.
    std::uint64_t length = 0;
    std::uint64_t position = 0; // within the GIF data
    core::CancelToken cancel;
    bool cancelled = false; // the last read stopped for the token
    // Text of a failed pread, kept here because giflib's callback can only return a byte count.
    std::optional<core::BilingualText> io_error;
};

// The error code is dropped because a deleter has no way to report it.
void GifDecoderClose::operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
}

// Defined here because GifSourceFile is an incomplete type in the header.
const core::CancelToken& GifAnimationSource::cancel() const { return file->cancel; }

namespace {

using Kind = AnimationError::Kind;

// Flat amount added to every source's buffer total, and so also the smallest buffer budget that
// open_gif_animation accepts.
constexpr std::uint64_t kFixedBuffers = 2'883'584;
// Upper limit, 256 MiB, for both the buffer budget and the input budget.
constexpr std::uint64_t kMaxCeiling = 268'435'456;

AnimationError buffers_error() {
    return AnimationError::message("GIF总缓冲超过动画预算", "GIF buffers exceed the animation budget");
}

template <class T = void>
AnimationResult<T> failure(AnimationError error) {
    return std::unexpected(std::move(error));
}

// Turns the token into an error result, so long loops can stop between rows with a plain early
// return.
AnimationResult<void> check_token(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return failure(AnimationError::of(Kind::Canceled));
    return {};
}

// giflib's input callback. It returns fewer bytes than asked at the end of the data, on a read
// error or on cancellation; giflib sees only the short count, so the cause is left in the source
// file for decoder_error.
int read_gif_source(GifFileType* gif, GifByteType* target, int length) {
    auto* file = static_cast<GifSourceFile*>(gif->UserData);
    if (file->cancel.is_cancelled()) {
        file->cancelled = true;
        return 0;
    }
    // Clamps the request to what is left: at position 90 of 100, a request for 30 becomes 10. The
    // position grows only by bytes within this clamp, so it never passes the length and the
    // subtraction cannot wrap.
    const std::uint64_t wanted =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(length, 0)), file->length - file->position);
    std::uint64_t done = 0;
    while (done < wanted) {
        // pread may deliver less than asked, so the loop goes on until the request is filled. A
        // result of 0 means the file ended before its recorded length and ends the loop without an
        // io_error.
        const ssize_t got = ::pread(file->fd.get(), target + done, wanted - done,
                                    static_cast<off_t>(file->start + file->position + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) file->io_error = core::BilingualText::untranslated(std::strerror(errno));
        if (got <= 0) break;
        done += static_cast<std::uint64_t>(got);
    }
    file->position += done;
    return static_cast<int>(done);
}

// The decoder's failure: cancelled when the token stopped a read, the system's words when a read
// failed, else the decoder's own.
AnimationError decoder_error(const GifSourceFile& file, int code) {
    // Cancellation is tested first because a cancelled read also reaches giflib as an ordinary
    // read failure. The live token counts too, so a decode error that coincides with a
    // cancellation is reported as cancelled.
    if (file.cancelled || file.cancel.is_cancelled()) return AnimationError::of(Kind::Canceled);
    if (file.io_error) return {Kind::Io, *file.io_error};
    const char* text = GifErrorString(code);
    return {Kind::Decoder, core::BilingualText::untranslated(text != nullptr ? text : "GIF decoder error")};
}

AnimationResult<std::unique_ptr<GifFileType, GifDecoderClose>> new_gif_decoder(GifSourceFile& file) {
    // Cleared before DGifOpen, which already reads the header through the callback. Reading must
    // begin at the first byte, and a failure left from an earlier decoder must not be blamed on
    // this one.
    file.position = 0;
    file.cancelled = false;
    file.io_error.reset();
    int error = 0;
    // giflib keeps the raw address of the file. It stays valid when a GifAnimationSource is moved,
    // because the file lives on the heap behind a shared_ptr.
    GifFileType* gif = DGifOpen(&file, read_gif_source, &error);
    if (gif == nullptr) return failure<std::unique_ptr<GifFileType, GifDecoderClose>>(decoder_error(file, error));
    return std::unique_ptr<GifFileType, GifDecoderClose>(gif);
}

// Callers pass a vector's capacity rather than its size, since the capacity is the memory really
// held.
AnimationResult<void> check_gif_buffer_capacity(std::uint64_t capacity, std::uint64_t limit) {
    if (capacity > limit) return failure(buffers_error());
    return {};
}

// Returns a zero-filled buffer whose capacity is exactly the requested length, or an error. The
// token is tested around both the allocation and the fill, as either may take long for a large
// canvas.
AnimationResult<std::vector<std::uint8_t>> allocate_gif_buffer(std::uint64_t length,
                                                               const core::CancelToken& cancel) {
    if (auto ok = check_token(cancel); !ok) return std::unexpected(ok.error());
    std::vector<std::uint8_t> buffer;
    try {
        buffer.reserve(length);
    } catch (const std::bad_alloc&) {
        return failure<std::vector<std::uint8_t>>(
            AnimationError::message("GIF缓冲分配失败", "GIF buffer allocation failed"));
    }
    if (auto ok = check_token(cancel); !ok) return std::unexpected(ok.error());
    // reserve may allocate more than asked, and the surplus would not be covered by the computed
    // buffer total, so it counts as a budget error.
    if (buffer.capacity() > length) return failure<std::vector<std::uint8_t>>(buffers_error());
    // Stays within the reserved capacity, so this cannot allocate again.
    buffer.resize(length, 0);
    if (auto ok = check_token(cancel); !ok) return std::unexpected(ok.error());
    return buffer;
}

// Gives the BGRA value for cleared areas: transparent black when the background is not wanted,
// otherwise the opaque global palette entry. When it is wanted, a missing palette or an index
// outside it is an error, not a fallback to transparent.
AnimationResult<std::array<std::uint8_t, 4>> gif_background_color(const GifFileType* gif,
                                                                 bool use_background) {
    if (!use_background) return std::array<std::uint8_t, 4>{0, 0, 0, 0};
    if (gif->SBackGroundColor < 0)
        return failure<std::array<std::uint8_t, 4>>(
            AnimationError::message("GIF没有有效全局背景色", "GIF has no valid global background color"));
    const ColorMapObject* map = gif->SColorMap;
    if (map == nullptr)
        return failure<std::array<std::uint8_t, 4>>(
            AnimationError::message("GIF没有全局调色板", "GIF has no global palette"));
    if (gif->SBackGroundColor >= map->ColorCount)
        return failure<std::array<std::uint8_t, 4>>(
            AnimationError::message("GIF背景色索引无效", "Invalid GIF background index"));
    const GifColorType& c = map->Colors[gif->SBackGroundColor];
    return std::array<std::uint8_t, 4>{c.Blue, c.Green, c.Red, 255};
}

// Fills the canvas with the background. Both must be set beforehand, the canvas with width *
// height * 4 bytes.
AnimationResult<void> clear_gif_canvas(GifAnimationSource& source) {
    const std::size_t row = std::size_t{source.width} * 4;
    for (std::uint32_t y = 0; y < source.height; ++y) {
        if (auto ok = check_token(source.cancel()); !ok) return ok;
        // x counts bytes, not pixels: on a canvas 10 wide, the pixel in column 3 of row 2 starts
        // at 2 * 40 + 12 = 92.
        for (std::size_t x = 0; x < row; x += 4)
            std::copy(source.background.begin(), source.background.end(), source.canvas.begin() + static_cast<std::ptrdiff_t>(y * row + x));
    }
    return {};
}

// Undoes the previous frame just before the next is drawn. Method 2 repaints its rectangle with
// the background, method 3 puts back the pixels saved under it, and other methods leave the canvas
// alone.
AnimationResult<void> apply_gif_disposal(GifAnimationSource& source) {
    // Taken out and cleared at once, so a disposal is applied a single time.
    const auto pending = source.pending;
    source.pending.reset();
    if (!pending || (pending->method != 2 && pending->method != 3)) return {};
    const std::size_t row_bytes = std::size_t{pending->width} * 4;
    for (std::uint32_t y = 0; y < pending->height; ++y) {
        if (auto ok = check_token(source.cancel()); !ok) return ok;
        // The frame's rectangle is offset into the canvas: with canvas width 10, left 3, top 5 and
        // y 1, the row starts at (6 * 10 + 3) * 4 = 252.
        auto* row = source.canvas.data() + (std::size_t{pending->top + y} * source.width + pending->left) * 4;
        if (pending->method == 2) {
            for (std::size_t x = 0; x < row_bytes; x += 4)
                std::copy(source.background.begin(), source.background.end(), row + x);
        } else {
            // The saved area is packed at the frame's own row length, not the canvas's, so the two
            // sides use different strides.
            std::memcpy(row, source.restore.data() + y * row_bytes, row_bytes);
        }
    }
    return {};
}

// Prepares a pass from the first byte, both for looping and for a restart, since a giflib decoder
// only moves forward. The loop count, loop setting and generation are left alone: the looping
// caller still needs them, and restart_gif_source handles its own counters.
AnimationResult<void> reset_gif_decoder(GifAnimationSource& source) {
    source.decoder.reset();
    GifSourceFile& file = *source.file;
    struct stat status {};
    // The comparison with start comes first so that the unsigned subtraction after it cannot wrap.
    if (::fstat(file.fd.get(), &status) != 0 || static_cast<std::uint64_t>(status.st_size) < file.start ||
        static_cast<std::uint64_t>(status.st_size) - file.start != file.length)
        return failure(AnimationError::message("GIF来源长度已改变", "GIF source length changed"));
    auto decoder = new_gif_decoder(file);
    if (!decoder) return std::unexpected(decoder.error());
    // The canvas was allocated for the dimensions seen on opening, and drawing relies on them to
    // stay inside it.
    if (static_cast<std::uint32_t>((*decoder)->SWidth) != source.width ||
        static_cast<std::uint32_t>((*decoder)->SHeight) != source.height)
        return failure(AnimationError::message("GIF来源尺寸已改变", "GIF source dimensions changed"));
    auto background = gif_background_color(decoder->get(), source.budget.use_background_color);
    if (!background) return std::unexpected(background.error());
    source.decoder = std::move(*decoder);
    source.background = *background;
    // A disposal left from the last pass must not be applied to the freshly cleared canvas. The
    // two buffers are only emptied, so their capacity can be used again.
    source.pending.reset();
    source.restore.clear();
    source.indices.clear();
    source.frame_index = 0;
    return clear_gif_canvas(source);
}

struct FrameRecord {
    GraphicsControlBlock control{};
};

// Reads records up to the next image descriptor: the graphic control that precedes it and the
// loop count of a NETSCAPE2.0 block on the way. None at the end of the data.
AnimationResult<std::optional<FrameRecord>> read_frame_record(GifAnimationSource& source) {
    GifFileType* gif = source.decoder.get();
    FrameRecord record;
    // Zero initialisation would make palette index 0 transparent, so the field is set to a value
    // that matches no index.
    record.control.TransparentColor = NO_TRANSPARENT_COLOR;
    while (true) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return failure<std::optional<FrameRecord>>(decoder_error(*source.file, gif->Error));
        // An empty result means the end of the data, not an error; compose_next_frame decides
        // whether to loop or finish.
        if (type == TERMINATE_RECORD_TYPE) return std::optional<FrameRecord>{};
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR)
                return failure<std::optional<FrameRecord>>(decoder_error(*source.file, gif->Error));
            return std::optional(record);
        }
        if (type != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
            return failure<std::optional<FrameRecord>>(decoder_error(*source.file, gif->Error));
        // block[0] holds the length of the data that starts at block + 1. If several control
        // blocks precede an image, the last valid one counts.
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) DGifExtensionToGCB(block[0], block + 1, &record.control);
        const bool netscape = code == APPLICATION_EXT_FUNC_CODE && block != nullptr && block[0] == 11 &&
                              std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
        // All sub-blocks must be read, even unwanted ones, or the next record type would be taken
        // from the middle of the extension.
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                return failure<std::optional<FrameRecord>>(decoder_error(*source.file, gif->Error));
            // The count is stored low byte first: bytes 5, 0 give 5 and bytes 0, 1 give 256.
            if (netscape && block != nullptr && block[0] >= 3 && block[1] == 1)
                source.loop_setting = static_cast<std::uint16_t>(block[2] | (block[3] << 8));
        }
    }
}

// The frame's palette indices, rows put back in order when the frame is interlaced.
AnimationResult<void> read_indices(GifAnimationSource& source, std::uint32_t w, std::uint32_t h) {
    GifFileType* gif = source.decoder.get();
    const std::uint64_t count = std::uint64_t{w} * h;
    // The buffer is kept while it is large enough: a 10 by 10 frame after a 20 by 20 one goes on
    // using the 400 bytes.
    if (source.indices.capacity() < count) {
        source.indices = {};
        auto buffer = allocate_gif_buffer(count, source.cancel());
        if (!buffer) return std::unexpected(buffer.error());
        source.indices = std::move(*buffer);
    }
    // Sets the size to exactly this frame's and wipes the indices of the previous one.
    source.indices.assign(count, 0);
    const auto read_row = [&](std::uint32_t y) -> AnimationResult<void> {
        if (auto ok = check_token(source.cancel()); !ok) return ok;
        if (DGifGetLine(gif, source.indices.data() + std::size_t{y} * w, static_cast<int>(w)) == GIF_ERROR)
            return failure(decoder_error(*source.file, gif->Error));
        return {};
    };
    if (gif->Image.Interlace) {
        // Each row is decoded straight into its final place. For a height of 10 the passes deliver
        // rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
        constexpr std::uint32_t kStart[] = {0, 4, 2, 1};
        constexpr std::uint32_t kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (std::uint32_t y = kStart[pass]; y < h; y += kStep[pass]) {
                if (auto ok = read_row(y); !ok) return ok;
            }
        }
        return {};
    }
    for (std::uint32_t y = 0; y < h; ++y) {
        if (auto ok = read_row(y); !ok) return ok;
    }
    return {};
}

// Decodes and draws one frame, looping over the data when a pass ends, and returns a copy of the
// canvas. It returns nothing once the last pass is over. The caller's slot is taken only on
// success.
AnimationResult<std::optional<GifAnimationFrame>> compose_next_frame(GifAnimationSource& source,
                                                                     FrameSlot& slot) {
    using Result = AnimationResult<std::optional<GifAnimationFrame>>;
    const std::uint64_t pixels = std::uint64_t{source.width} * source.height;
    // Holds the three working buffers to the shares that the total in open_gif_animation assumes.
    if (source.canvas.capacity() > 4 * pixels || source.indices.capacity() > pixels ||
        source.restore.capacity() > 4 * pixels)
        return failure<std::optional<GifAnimationFrame>>(buffers_error());
    if (auto ok = check_token(source.cancel()); !ok) return std::unexpected(ok.error());
    if (!source.decoder) return failure<std::optional<GifAnimationFrame>>(AnimationError::of(Kind::NeedsRestart));
    std::optional<FrameRecord> record;
    while (true) {
        auto read = read_frame_record(source);
        if (!read) return std::unexpected(read.error());
        record = *read;
        if (record) break;
        // Without a NETSCAPE2.0 block the file plays once; its count n plays n + 1 passes, and a
        // count of 0 for ever.
        const bool forever = source.loop_setting == std::uint16_t{0};
        const std::uint64_t repeats = source.loop_setting.value_or(0);
        // A pass that ends at frame index 0 held no image, so it finishes instead of looping for
        // ever. With a count of 2, passes run at loop counts 0, 1 and 2, and the third end
        // finishes.
        if (source.frame_index == 0 || (!forever && source.loop_count >= repeats)) {
            source.finished = true;
            return Result{std::nullopt};
        }
        if (source.loop_count == std::numeric_limits<std::uint64_t>::max())
            return failure<std::optional<GifAnimationFrame>>(
                AnimationError::message("GIF循环次数溢出", "GIF loop count overflow"));
        ++source.loop_count;
        if (auto reset = reset_gif_decoder(source); !reset) return std::unexpected(reset.error());
        if (auto ok = check_token(source.cancel()); !ok) return std::unexpected(ok.error());
    }
    // Taken after the loop because a reset replaces the decoder that this reference points into.
    const GifImageDesc& desc = source.decoder->Image;
    const auto left = static_cast<std::uint32_t>(desc.Left);
    const auto top = static_cast<std::uint32_t>(desc.Top);
    const auto w = static_cast<std::uint32_t>(desc.Width);
    const auto h = static_cast<std::uint32_t>(desc.Height);
    // Keeps all later row offsets inside the canvas and the frame's area within the canvas area.
    // Touching the edge is fine: left 90 and width 10 fit a canvas 100 wide.
    if (desc.Left < 0 || desc.Top < 0 || w == 0 || h == 0 || left + w > source.width || top + h > source.height)
        return failure<std::optional<GifAnimationFrame>>(
            AnimationError::message("GIF局部帧超出画布", "GIF frame lies outside the canvas"));
    // Indices and palette are read before the canvas is touched, so a frame that fails here leaves
    // the canvas as it was.
    if (auto ok = read_indices(source, w, h); !ok) return std::unexpected(ok.error());
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : source.decoder->SColorMap;
    if (map == nullptr || map->ColorCount < 1 || map->ColorCount > 256)
        return failure<std::optional<GifAnimationFrame>>(AnimationError::message("GIF调色板无效", "Invalid GIF palette"));
    const std::vector<GifColorType> palette(map->Colors, map->Colors + map->ColorCount);
    // Must come before the snapshot below, which has to show the canvas as this frame finds it,
    // and before restore is cleared, which may hold the pixels being put back.
    if (auto ok = apply_gif_disposal(source); !ok) return std::unexpected(ok.error());
    source.restore.clear();
    // The file can hold values above 3; they are treated as 0, which leaves the frame in place.
    const int disposal = record->control.DisposalMode > 3 ? 0 : record->control.DisposalMode;
    const std::size_t row_bytes = std::size_t{w} * 4;
    if (disposal == 3) {
        if (source.restore.capacity() < 4ull * w * h) source.restore = {};
        try {
            source.restore.reserve(4ull * w * h);
        } catch (const std::bad_alloc&) {
            return failure<std::optional<GifAnimationFrame>>(
                AnimationError::message("GIF恢复区分配失败", "GIF restore allocation failed"));
        }
        if (auto ok = check_token(source.cancel()); !ok) return std::unexpected(ok.error());
        if (auto ok = check_gif_buffer_capacity(source.restore.capacity(), 4 * pixels); !ok)
            return std::unexpected(ok.error());
        // Saves the pixels this frame is about to cover, packed row by row as apply_gif_disposal
        // reads them back.
        for (std::uint32_t y = 0; y < h; ++y) {
            if (auto ok = check_token(source.cancel()); !ok) return std::unexpected(ok.error());
            const auto* row = source.canvas.data() + (std::size_t{top + y} * source.width + left) * 4;
            source.restore.insert(source.restore.end(), row, row + row_bytes);
        }
    }
    const int transparent = record->control.TransparentColor;
    for (std::uint32_t y = 0; y < h; ++y) {
        if (auto ok = check_token(source.cancel()); !ok) return std::unexpected(ok.error());
        auto* out = source.canvas.data() + (std::size_t{top + y} * source.width + left) * 4;
        const auto* in = source.indices.data() + std::size_t{y} * w;
        for (std::uint32_t x = 0; x < w; ++x, out += 4) {
            const int index = in[x];
            // The pixel below shows through. This test precedes the range check, so a transparent
            // index of 7 is accepted with a palette of 4 colours.
            if (index == transparent) continue;
            if (static_cast<std::size_t>(index) >= palette.size())
                return failure<std::optional<GifAnimationFrame>>(
                    AnimationError::message("GIF像素索引超出调色板", "GIF pixel index exceeds the palette"));
            const GifColorType& c = palette[static_cast<std::size_t>(index)];
            out[0] = c.Blue;
            out[1] = c.Green;
            out[2] = c.Red;
            out[3] = 255;
        }
    }
    // Applied by the next call, so the frame stays on the canvas until its successor is ready.
    source.pending = GifAnimationSource::PendingDisposal{left, top, w, h, static_cast<std::uint8_t>(disposal)};
    GifAnimationFrame frame;
    try {
        // The frame gets its own pixels, as the canvas is drawn over by later calls.
        frame.image.pixels.reserve(source.canvas.size());
    } catch (const std::bad_alloc&) {
        return failure<std::optional<GifAnimationFrame>>(
            AnimationError::message("GIF交付帧分配失败", "GIF output allocation failed"));
    }
    if (auto ok = check_token(source.cancel()); !ok) return std::unexpected(ok.error());
    if (auto ok = check_gif_buffer_capacity(frame.image.pixels.capacity(), 4 * pixels); !ok)
        return std::unexpected(ok.error());
    const std::size_t canvas_row = std::size_t{source.width} * 4;
    for (std::uint32_t y = 0; y < source.height; ++y) {
        if (auto ok = check_token(source.cancel()); !ok) return std::unexpected(ok.error());
        const auto* row = source.canvas.data() + y * canvas_row;
        frame.image.pixels.insert(frame.image.pixels.end(), row, row + canvas_row);
    }
    if (source.frame_index == std::numeric_limits<std::uint64_t>::max())
        return failure<std::optional<GifAnimationFrame>>(AnimationError::message("GIF帧号溢出", "GIF frame index overflow"));
    frame.image.width = source.width;
    frame.image.height = source.height;
    frame.zero_delay = source.budget.zero_delay;
    // Passed on as stored, even when 0; the budget's substitute duration travels beside it in the
    // frame.
    frame.delay = static_cast<std::uint16_t>(record->control.DelayTime);
    frame.user_input = record->control.UserInputFlag;
    // The slot changes hands after the last point of failure, so until then it still belongs to
    // the caller.
    frame.slot = std::move(slot);
    frame.generation = source.generation;
    frame.loop_count = source.loop_count;
    // The first frame gets 0 and leaves the counter at 1, which tells the end-of-data test that
    // this pass held an image.
    frame.frame_index = source.frame_index++;
    return Result{std::move(frame)};
}

// Checks ranges only. A buffer budget of 1 passes here and is refused later by open_gif_animation
// with the buffer error.
bool budget_valid(const GifAnimationBudget& b) {
    const bool zero_delay = b.zero_delay.seconds == 0 && b.zero_delay.nanoseconds == 0;
    return !zero_delay && b.max_pixels >= 1 && b.max_pixels <= 32'000'000 && b.buffer_budget >= 1 &&
           b.buffer_budget <= kMaxCeiling && b.input_budget >= 1 && b.input_budget <= kMaxCeiling &&
           b.frame_slots >= 1 && b.frame_slots <= 4;
}

} // namespace

AnimationResult<GifAnimationSource> open_gif_animation(const std::filesystem::path& path,
                                                       const GifAnimationBudget& budget,
                                                       const core::CancelToken& cancel) {
    using Result = AnimationResult<GifAnimationSource>;
    if (auto local = check_local_file_path(path); !local)
        return failure<GifAnimationSource>({Kind::Message, local.error().message()});
    auto opened = core::open_regular_file(path, {"打开动画", "opening the animation"});
    if (!opened) return failure<GifAnimationSource>({Kind::Io, opened.error().message()});
    if (!budget_valid(budget))
        return failure<GifAnimationSource>(
            AnimationError::message("GIF预算或零延时策略无效", "Invalid GIF budget or zero-delay policy"));
    if (cancel.is_cancelled()) return failure<GifAnimationSource>(AnimationError::of(Kind::Canceled));
    if (budget.buffer_budget < kFixedBuffers) return failure<GifAnimationSource>(buffers_error());
    const auto length = static_cast<std::uint64_t>(opened->status.st_size);
    if (length > budget.input_budget)
        return failure<GifAnimationSource>(
            AnimationError::message("GIF来源超过读入预算", "GIF source exceeds the input budget"));
    GifAnimationSource source;
    source.budget = budget;
    source.file = std::make_shared<GifSourceFile>();
    source.file->fd = std::move(opened->fd);
    source.file->length = length;
    source.file->cancel = cancel;
    auto decoder = new_gif_decoder(*source.file);
    if (!decoder) return std::unexpected(decoder.error());
    source.width = static_cast<std::uint32_t>((*decoder)->SWidth);
    source.height = static_cast<std::uint32_t>((*decoder)->SHeight);
    const std::uint64_t pixels = std::uint64_t{source.width} * source.height;
    if (source.width == 0 || source.height == 0 || pixels > budget.max_pixels)
        return failure<GifAnimationSource>(
            AnimationError::message("GIF画布尺寸超过动画预算", "GIF canvas exceeds the animation budget"));
    // One byte per pixel for the indices, four per pixel for each full-size buffer, plus the flat
    // amount. A 100 by 100 canvas with 4 slots needs 10,000 + 40,000 * 8 + 2,883,584 = 3,213,584
    // bytes. The pixel limit checked above keeps this far from overflowing.
    source.buffer_total = pixels + 4 * pixels * (budget.frame_slots + 4) + kFixedBuffers;
    if (source.buffer_total > budget.buffer_budget) return failure<GifAnimationSource>(buffers_error());
    auto background = gif_background_color(decoder->get(), budget.use_background_color);
    if (!background) return std::unexpected(background.error());
    source.background = *background;
    auto canvas = allocate_gif_buffer(4 * pixels, cancel);
    if (!canvas) return std::unexpected(canvas.error());
    source.canvas = std::move(*canvas);
    source.decoder = std::move(*decoder);
    source.slots = FrameSlots(static_cast<std::uint32_t>(budget.frame_slots));
    // The buffer arrives zeroed, which matches a transparent background but not a palette colour.
    if (auto cleared = clear_gif_canvas(source); !cleared) return std::unexpected(cleared.error());
    return Result{std::move(source)};
}

// A stopped source asks for a restart, a finished one keeps returning nothing. Cancellation is
// tested before the finished flag, so it stops a finished source as well.
AnimationResult<std::optional<GifAnimationFrame>> next_gif_frame(GifAnimationSource& source) {
    if (source.stopped) return failure<std::optional<GifAnimationFrame>>(AnimationError::of(Kind::NeedsRestart));
    if (source.cancel().is_cancelled()) {
        source.stopped = true;
        return failure<std::optional<GifAnimationFrame>>(AnimationError::of(Kind::Canceled));
    }
    if (source.finished) return std::optional<GifAnimationFrame>{};
    FrameSlot slot;
    // Taken before any decoding, so running out of slots consumes no data and does not stop the
    // source; the call can be repeated once a frame is released.
    if (!source.slots.try_take(slot))
        return failure<std::optional<GifAnimationFrame>>(AnimationError::of(Kind::ReleaseOldFrames));
    auto frame = compose_next_frame(source, slot);
    if (!frame) {
        // The slot goes back with `slot`; the source stops until a restart.
        source.stopped = true;
        if (source.cancel().is_cancelled()) return failure<std::optional<GifAnimationFrame>>(AnimationError::of(Kind::Canceled));
    }
    return frame;
}

// The new token goes in first because the reset reads through it. The source is marked stopped
// until everything has succeeded, so an early return leaves it refusing frames until another
// restart works.
AnimationResult<void> restart_gif_source(GifAnimationSource& source, const core::CancelToken& cancel) {
    source.file->cancel = cancel;
    source.stopped = true;
    if (auto ok = check_token(cancel); !ok) return ok;
    auto reset = reset_gif_decoder(source);
    if (!reset) {
        if (cancel.is_cancelled()) return failure(AnimationError::of(Kind::Canceled));
        return reset;
    }
    if (source.generation == std::numeric_limits<std::uint64_t>::max())
        return failure(AnimationError::message("GIF代次溢出", "GIF generation overflow"));
    // Raised only after a successful reset; frames handed out earlier keep the old number and can
    // be told apart from new ones.
    ++source.generation;
    source.loop_count = 0;
    source.finished = false;
    source.stopped = false;
    return {};
}

} // namespace brivanta::image
