/*
 * Decodes one approved part of an OpenEXR file through the plug-in's C functions.
 * `open_exr_decoder` checks the plan's sizes, opens the file and compares what the library found
 * with the plan; `read_exr_image` then has a worker thread gather the rows in an `ExrPixelStorage`
 * and copies them to the caller's buffer once the whole read has succeeded.
 * `decode_planned_openexr` runs both steps and turns the floats into BGRA bytes. The heap-held
 * `State` joins them: it owns the plug-in's file handle and copies of the plan and the cancel
 * token, but only borrows the source bytes, which must outlive the decoder.
 */
#include "image/exr/decoder.hpp"

#include <pthread.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/checked_math.hpp"
#include "image/exr/exr_plugin.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr char kFormat[] = "OpenEXR";
constexpr std::size_t kWorkerStack = 2'097'152;
// Floats copied between two looks at the cancel token: 16,384 × 4 bytes, so 64 KiB a step.
constexpr std::size_t kCopyBlockFloats = 16'384;

static_assert(std::endian::native == std::endian::little,
              "the float image is copied out as little-endian bytes");

// The length is tested first, so input shorter than four bytes is turned down before any index is
// used.
bool sniff(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && bytes[0] == 0x76 && bytes[1] == 0x2f && bytes[2] == 0x31 &&
           bytes[3] == 0x01;
}

Error adapter_error(core::ErrorKind kind, const char* zh, const char* en) {
    return Error{kind, {zh, en}};
}

Error size_mismatch() {
    return adapter_error(core::ErrorKind::bad_input, "EXR输出缓冲大小不符",
                         "EXR output buffer size mismatch");
}

// Asked by the plug-in before and after every read and seek of the file.
int is_cancelled(void* token) { return static_cast<const core::CancelToken*>(token)->is_cancelled() ? 1 : 0; }

// Room for the library's own words on a failure.
constexpr std::size_t kLibraryErrorBytes = 512;

// Two 32-bit sides cannot overflow the 64-bit product, but the factor of 16 or 12 can; the result
// then saturates at UINT64_MAX, which no real buffer's size equals. With alpha, 1920 × 1080 gives
// 2,073,600 × 16 = 33,177,600 bytes.
std::uint64_t planned_bytes(const ExrDecodePlan& plan) {
    const auto bytes = core::checked_mul(
        std::uint64_t{plan.display_window.width} * plan.display_window.height,
        std::uint64_t{plan.has_alpha ? 16u : 12u});
    return bytes ? *bytes : UINT64_MAX;
}

// The float image over the display window, reserved once at the planned size.
class ExrPixelStorage {
public:
    // `store` and `create` return nothing, so failures are kept here and looked at after the read.
    // Anything but Ready makes `store` drop its pixels, so an IndexOutside, once set, stays.
    enum class State : std::uint8_t { AllocationFailed, OverBudget, IndexOutside, Ready };

    // Keeps a reference to the plan, which must outlive the storage.
    ExrPixelStorage(const ExrDecodePlan& plan) : plan_(plan), channels_(plan.has_alpha ? 4 : 3) {}

    // `capacity` counts floats, not bytes. Allocation failures become a state instead of an
    // exception, so the caller can answer with a budget error.
    void create(std::size_t capacity) {
        try {
            floats_.reserve(capacity);
        } catch (const std::bad_alloc&) {
            state_ = State::AllocationFailed;
            return;
        } catch (const std::length_error&) {
            state_ = State::AllocationFailed;
            return;
        }
        // `reserve` may give more than was asked for. Memory beyond the planned size was never
        // accounted for, so it is given back and the decode refused.
        if (floats_.capacity() > capacity) {
            floats_ = {};
            state_ = State::OverBudget;
            return;
        }
        // Stays within the reserved capacity, so nothing is reallocated. The zeros are what
        // display pixels outside the data window keep, alpha included.
        floats_.assign(capacity, 0.0f);
        state_ = State::Ready;
    }

    // A pixel at (x, y) of the data window; pixels outside the display window are dropped.
    void store(std::int64_t x, std::int64_t y, const float* rgba) {
        if (state_ != State::Ready || x < 0 || y < 0) return;
        // Moves from data-window to display-window coordinates through the file's shared origin.
        // With the data window at x = -10 and the display window at 0, x = 12 lands in column 2,
        // while x = 3 gives -7 and is dropped.
        const std::int64_t column = x + plan_.data_window.x - plan_.display_window.x;
        const std::int64_t row = y + plan_.data_window.y - plan_.display_window.y;
        if (column < 0 || row < 0 || column >= plan_.display_window.width ||
            row >= plan_.display_window.height) {
            return;
        }
        // The index of the pixel's first float, computed in 64 bits. In a display window 100 wide
        // with four channels, row 2, column 5 gives (200 + 5) × 4 = 820.
        const std::uint64_t index =
            (static_cast<std::uint64_t>(row) * plan_.display_window.width +
             static_cast<std::uint64_t>(column)) *
            channels_;
        // When the buffer has the planned size, every pixel that passed the window test fits. This
        // keeps a disagreement between the two from writing past the end and turns it into an
        // error after the read.
        if (index + channels_ > floats_.size()) {
            state_ = State::IndexOutside;
            return;
        }
        // `rgba` holds four floats, but without alpha only the first three are taken.
        std::copy_n(rgba, channels_, floats_.begin() + static_cast<std::ptrdiff_t>(index));
    }

    State state() const { return state_; }
    const std::vector<float>& floats() const { return floats_; }

private:
    const ExrDecodePlan& plan_;
    std::size_t channels_;
    std::vector<float> floats_;
    State state_ = State::AllocationFailed;
};

bool same_window(const LumetraExrWindow& window, const ExrWindow& planned) {
    return window.x == planned.x && window.y == planned.y && window.width == planned.width &&
           window.height == planned.height;
}

// Zero and negative sizes are refused along with those past 32 bits.
bool fits_32_bits(const LumetraExrWindow& window) {
    return window.width > 0 && window.height > 0 && window.width <= UINT32_MAX &&
           window.height <= UINT32_MAX;
}

// Takes one row of the data window into the storage.
struct RowSink {
    ExrPixelStorage& storage;
    std::uint32_t width;
};

// The plug-in's row callback. The stride is four floats a pixel whatever the storage keeps, and
// `width` must be the data window's, since that is how long a row is.
void store_row(void* sink, std::uint32_t row, const float* rgba) {
    auto& into = *static_cast<RowSink*>(sink);
    for (std::uint32_t x = 0; x < into.width; ++x) into.storage.store(x, row, rgba + std::size_t{x} * 4);
}

} // namespace

struct ExrImageDecoder::State {
    State(std::span<const std::uint8_t> source, const ExrDecodePlan& approved,
          const core::CancelToken& token)
        : bytes(source), plan(approved), cancel(token) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // `file` is still null when the open failed, so only a file that was really opened is closed.
    ~State() {
        if (file != nullptr) exr_plugin().lumetra_exr_close(file);
    }

    std::span<const std::uint8_t> bytes;
    ExrDecodePlan plan;
    core::CancelToken cancel;  // asked through its address, which the heap keeps
    LumetraExrFile* file = nullptr;
    LumetraExrView view{};
};

namespace {

// The library's errors carry its own text; a cancel seen at any point wins.
core::Result<void> library_outcome(int status, const char* error, const core::CancelToken& cancel) {
    if (status == LUMETRA_EXR_CANCELLED) return image_reading_cancelled();
    if (status != LUMETRA_EXR_OK) {
        // A cancel can also surface as an ordinary library failure, so the token is asked before
        // the library's text is reported.
        if (cancel.is_cancelled()) return image_reading_cancelled();
        return decoding_failed(kFormat, error);
    }
    return check_image_read_cancelled(cancel);
}

// Reads the planned part row by row into the storage; runs on the worker.
core::Result<void> decode_exr_pixels(ExrImageDecoder::State& state, std::span<std::uint8_t> out) {
    BRIVANTA_TRY_VOID(check_image_read_cancelled(state.cancel));
    const ExrDecodePlan& plan = state.plan;
    ExrPixelStorage storage(plan);
    // `out` is counted in bytes, the storage in floats of four bytes each.
    storage.create(out.size() / 4);
    // Stays a success when the storage is not ready and the library is never called, so the switch
    // below reports the storage's own failure.
    core::Result<void> read = check_image_read_cancelled(state.cancel);
    if (storage.state() == ExrPixelStorage::State::Ready) {
        const ExrWindow& data = plan.data_window;
        RowSink sink{storage, data.width};
        char error[kLibraryErrorBytes] = "";
        const int status = exr_plugin().lumetra_exr_read(
            state.file, static_cast<int>(plan.part_index), LumetraExrWindow{data.x, data.y, data.width, data.height},
            store_row, &sink, error, sizeof error);
        read = library_outcome(status, error, state.cancel);
    }
    // The order decides which error is reported: a cancel first, then the library's failure, then
    // the storage's state. `out` is untouched up to here.
    BRIVANTA_TRY_VOID(check_image_read_cancelled(state.cancel));
    BRIVANTA_TRY_VOID(read);
    switch (storage.state()) {
    case ExrPixelStorage::State::AllocationFailed:
        return adapter_error(core::ErrorKind::budget, "无法分配EXR像素缓冲",
                             "Cannot allocate EXR pixel buffer");
    case ExrPixelStorage::State::OverBudget:
        return adapter_error(core::ErrorKind::budget, "EXR像素实际容量超过预算",
                             "EXR pixel capacity exceeds its budget");
    case ExrPixelStorage::State::IndexOutside:
        return adapter_error(core::ErrorKind::bad_input, "EXR像素索引无效",
                             "Invalid EXR pixel index");
    case ExrPixelStorage::State::Ready:
        break;
    }
    const std::vector<float>& floats = storage.floats();
    if (floats.size() != out.size() / 4) return size_mismatch();
    // Copied in blocks so that a cancel is noticed midway: 40,000 floats go as 16,384, 16,384 and
    // 7,232. A cancel here returns an error with `out` partly written.
    for (std::size_t first = 0; first < floats.size(); first += kCopyBlockFloats) {
        BRIVANTA_TRY_VOID(check_image_read_cancelled(state.cancel));
        const std::size_t count = std::min(kCopyBlockFloats, floats.size() - first);
        std::memcpy(out.data() + first * 4, floats.data() + first, count * 4);
    }
    return {};
}

// Lives on the waiting caller's stack, which is valid only because the worker is joined before
// that function returns. `result` stays empty until the decode has returned normally.
struct WorkerJob {
    ExrImageDecoder::State* state;
    std::span<std::uint8_t> out;
    std::optional<core::Result<void>> result;
};

// No exception may leave a thread's start function, as that would end the process, so all are
// caught here.
void* run_worker(void* argument) {
    auto* job = static_cast<WorkerJob*>(argument);
    try {
        job->result = decode_exr_pixels(*job->state, job->out);
    } catch (...) {
        // An escape leaves the result empty: the decode thread failed.
    }
    return nullptr;
}

// The library reads on a thread of its own with a 2 MiB stack, joined before this returns.
core::Result<void> run_exr_decode_thread(ExrImageDecoder::State& state,
                                         std::span<std::uint8_t> out) {
    WorkerJob job{&state, out, std::nullopt};
    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes); error != 0)
        return Error::from_errno(error, {"无法启动EXR解码线程", "Cannot start the EXR decode thread"});
    // The pthread calls return their error number. If the stack size is refused no thread is
    // started, and the attributes are destroyed on both paths before the error is returned.
    int error = pthread_attr_setstacksize(&attributes, kWorkerStack);
    pthread_t worker{};
    if (error == 0) error = pthread_create(&worker, &attributes, run_worker, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0)
        return Error::from_errno(error, {"无法启动EXR解码线程", "Cannot start the EXR decode thread"});
    // After the join the worker's writes to `job` and `out` are visible here without a lock.
    pthread_join(worker, nullptr);
    if (!job.result) {
        return adapter_error(core::ErrorKind::internal, "EXR解码线程失败",
                             "EXR decode thread failed");
    }
    return std::move(*job.result);
}

// The order matters: a part of -1 is turned away before the cast to unsigned and before the
// windows are looked at. The rest must equal the plan exactly, because the buffer sizes and pixel
// positions are computed from the plan and not from the library's view.
core::Result<void> check_library_view(const ExrImageDecoder::State& state) {
    const LumetraExrView& view = state.view;
    if (view.part < 0) {
        return adapter_error(core::ErrorKind::bad_input, "EXR不含平面RGB层",
                             "EXR has no flat RGB layer");
    }
    const LumetraExrWindow& display = view.display;
    const LumetraExrWindow& data = view.data;
    if (!fits_32_bits(display) || !fits_32_bits(data)) {
        return adapter_error(core::ErrorKind::bad_input, "EXR窗口过大", "EXR window is too large");
    }
    const bool alpha = view.has_alpha != 0;
    const ExrDecodePlan& plan = state.plan;
    if (static_cast<std::uint64_t>(view.part) != plan.part_index ||
        !same_window(display, plan.display_window) || !same_window(data, plan.data_window) ||
        alpha != plan.has_alpha) {
        return adapter_error(core::ErrorKind::bad_input, "EXR后端选择与已批准来源不一致",
                             "EXR backend selection differs from the approved source");
    }
    return {};
}

core::Result<BgraImage> decode_table_entry(std::span<const std::uint8_t> bytes,
                                           DecodeAllowance& allowance,
                                           const core::CancelToken& cancel) {
    BRIVANTA_TRY(const ExrDecodePlan plan, plan_exr_decode(bytes, bytes.size(), cancel));
    return decode_planned_openexr(bytes, plan, allowance, cancel);
}

} // namespace

ExrImageDecoder::ExrImageDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined where `State` is complete, which `unique_ptr` needs in order to delete it. A moved-from
// decoder has a null state, so it may only be assigned to or destroyed.
ExrImageDecoder::ExrImageDecoder(ExrImageDecoder&&) noexcept = default;
ExrImageDecoder& ExrImageDecoder::operator=(ExrImageDecoder&&) noexcept = default;
ExrImageDecoder::~ExrImageDecoder() = default;

std::uint32_t ExrImageDecoder::width() const { return state_->plan.display_window.width; }
std::uint32_t ExrImageDecoder::height() const { return state_->plan.display_window.height; }
SourceColorType ExrImageDecoder::color_type() const {
    return state_->plan.has_alpha ? SourceColorType::Rgba32F : SourceColorType::Rgb32F;
}
std::uint64_t ExrImageDecoder::total_bytes() const { return planned_bytes(state_->plan); }

core::Result<ExrImageDecoder> open_exr_decoder(std::span<const std::uint8_t> bytes,
                                               const ExrDecodePlan& plan,
                                               const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    const std::uint64_t pixels =
        std::uint64_t{plan.display_window.width} * plan.display_window.height;
    // Refusing an overflow here means `total_bytes()` of an opened decoder is always the true
    // product, never the saturated value.
    const auto output = core::checked_mul(pixels, std::uint64_t{plan.has_alpha ? 16u : 12u});
    if (!output) {
        return adapter_error(core::ErrorKind::budget, "EXR像素容量溢出",
                             "EXR pixel capacity overflow");
    }
    BRIVANTA_TRY_VOID(
        check_decoded_dimensions(plan.display_window.width, plan.display_window.height, *output));
    if (plan.data_window.width == 0 || plan.data_window.height == 0) {
        return adapter_error(core::ErrorKind::bad_input, "EXR数据窗口无效",
                             "Invalid EXR data window");
    }
    // Must come before the state is made: the open call below and the state's destructor both go
    // through the plug-in's table.
    BRIVANTA_TRY_VOID(load_exr_plugin());
    // Allocated before the open because the library is given the address of the state's own token
    // copy. That address stays the same when the decoder is moved, and any early return below
    // closes the file through the destructor.
    auto state = std::make_unique<ExrImageDecoder::State>(bytes, plan, cancel);
    char error[kLibraryErrorBytes] = "";
    // The library refuses images larger than any decode may be while it reads the headers.
    const int status = exr_plugin().lumetra_exr_open(bytes.data(), bytes.size(), static_cast<int>(kMaxDecodedSide),
                                                     is_cancelled, &state->cancel, &state->file, &state->view,
                                                     error, sizeof error);
    BRIVANTA_TRY_VOID(library_outcome(status, error, cancel));
    BRIVANTA_TRY_VOID(check_library_view(*state));
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    return ExrImageDecoder(std::move(state));
}

core::Result<void> read_exr_image(ExrImageDecoder& decoder, std::span<std::uint8_t> out) {
    ExrImageDecoder::State& state = *decoder.state_;
    BRIVANTA_TRY_VOID(check_image_read_cancelled(state.cancel));
    // An exact match is required before the thread starts, since the worker derives its float
    // count from `out.size()`.
    if (out.size() != planned_bytes(state.plan)) return size_mismatch();
    auto result = run_exr_decode_thread(state, out);
    // A cancel that arrives while the worker runs wins even over a finished read.
    BRIVANTA_TRY_VOID(check_image_read_cancelled(state.cancel));
    return result;
}

core::Result<BgraImage> decode_planned_openexr(std::span<const std::uint8_t> bytes,
                                               const ExrDecodePlan& plan,
                                               DecodeAllowance& allowance,
                                               const core::CancelToken& cancel) {
    BRIVANTA_TRY(ExrImageDecoder decoder, open_exr_decoder(bytes, plan, cancel));
    const DecoderHeader header{decoder.width(), decoder.height(), decoder.color_type(), 0};
    BRIVANTA_TRY(BgraImage image, allocate_decoded_image(header, allowance));
    std::vector<std::uint8_t> floats(decoder.total_bytes());
    BRIVANTA_TRY_VOID(read_exr_image(decoder, floats));
    const std::size_t channels = plan.has_alpha ? 4 : 3;
    const std::size_t pixel_count = std::size_t{image.width} * image.height;
    for (std::size_t i = 0; i < pixel_count; ++i) {
        if (i % 65'536 == 0) BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
        // Alpha starts at 1, so copying only three channels leaves the pixel opaque.
        float sample[4] = {0, 0, 0, 1};
        // Pixel 10 of an image without alpha starts at byte 10 × 3 × 4 = 120.
        std::memcpy(sample, floats.data() + i * channels * 4, channels * 4);
        std::uint8_t* pixel = image.pixels.data() + i * 4;
        // The samples are in R, G, B, A order and the image in B, G, R, A, so red and blue change
        // places.
        pixel[0] = float_to_byte(sample[2]);
        pixel[1] = float_to_byte(sample[1]);
        pixel[2] = float_to_byte(sample[0]);
        pixel[3] = float_to_byte(sample[3]);
    }
    return image;
}

// `constinit` has the entry ready before any dynamic initializer runs, so other static objects may
// refer to it.
constinit const DecoderEntry kOpenExrDecoder{kFormat, ImageSourceFormat::OpenExr, sniff,
                                             decode_table_entry};

} // namespace brivanta::image
