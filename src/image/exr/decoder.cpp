#include "image/exr/decoder.hpp"

#include <pthread.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfInputPart.h>
#include <OpenEXR/ImfMultiPartInputFile.h>
#include <OpenEXR/ImfPartType.h>

#include "core/checked_math.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr char kFormat[] = "OpenEXR";
constexpr std::size_t kWorkerStack = 2'097'152;
constexpr std::size_t kCopyBlockFloats = 16'384;

static_assert(std::endian::native == std::endian::little,
              "the float image is copied out as little-endian bytes");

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

// Thrown out of the library's reads when the caller cancelled; caught like any of its
// exceptions and told apart by the flag.
struct Cancelled : std::exception {};

// The library's input: the caller's buffer, with the cancel flag looked at before and after
// every read and seek. A cancel seen afterwards wins over the operation's own error.
class CancellableExrReader final : public Imf::IStream {
public:
    CancellableExrReader(std::span<const std::uint8_t> bytes, const core::CancelToken& cancel)
        : Imf::IStream("memory"), bytes_(bytes), cancel_(cancel) {}

    bool read(char target[], int count) override {
        probe();
        if (count < 0 || static_cast<std::uint64_t>(count) > bytes_.size() - position_) {
            probe();
            throw std::runtime_error("unexpected end of file");
        }
        std::memcpy(target, bytes_.data() + position_, static_cast<std::size_t>(count));
        position_ += static_cast<std::uint64_t>(count);
        probe();
        return position_ < bytes_.size();
    }
    uint64_t tellg() override { return position_; }
    void seekg(uint64_t position) override {
        probe();
        if (position > bytes_.size()) throw std::runtime_error("seek past the end of the file");
        position_ = position;
        probe();
    }

private:
    void probe() const {
        if (cancel_.is_cancelled()) throw Cancelled();
    }

    std::span<const std::uint8_t> bytes_;
    const core::CancelToken& cancel_;
    std::uint64_t position_ = 0;
};

// The library refuses larger images while it reads a header, before it allocates for them.
void limit_header_sizes() {
    static std::once_flag once;
    std::call_once(once, [] {
        Imf::Header::setMaxImageSize(kMaxDecodedSide, kMaxDecodedSide);
        Imf::Header::setMaxTileSize(kMaxDecodedSide, kMaxDecodedSide);
    });
}

std::uint64_t planned_bytes(const ExrDecodePlan& plan) {
    const auto bytes = core::checked_mul(
        std::uint64_t{plan.display_window.width} * plan.display_window.height,
        std::uint64_t{plan.has_alpha ? 16u : 12u});
    return bytes ? *bytes : UINT64_MAX;
}

// The float image over the display window, reserved once at the planned size.
class ExrPixelStorage {
public:
    enum class State : std::uint8_t { AllocationFailed, OverBudget, IndexOutside, Ready };

    ExrPixelStorage(const ExrDecodePlan& plan) : plan_(plan), channels_(plan.has_alpha ? 4 : 3) {}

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
        if (floats_.capacity() > capacity) {
            floats_ = {};
            state_ = State::OverBudget;
            return;
        }
        floats_.assign(capacity, 0.0f);
        state_ = State::Ready;
    }

    // A pixel at (x, y) of the data window; pixels outside the display window are dropped.
    void store(std::int64_t x, std::int64_t y, const float* rgba) {
        if (state_ != State::Ready || x < 0 || y < 0) return;
        const std::int64_t column = x + plan_.data_window.x - plan_.display_window.x;
        const std::int64_t row = y + plan_.data_window.y - plan_.display_window.y;
        if (column < 0 || row < 0 || column >= plan_.display_window.width ||
            row >= plan_.display_window.height) {
            return;
        }
        const std::uint64_t index =
            (static_cast<std::uint64_t>(row) * plan_.display_window.width +
             static_cast<std::uint64_t>(column)) *
            channels_;
        if (index + channels_ > floats_.size()) {
            state_ = State::IndexOutside;
            return;
        }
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

struct Window {
    std::int64_t x, y, width, height;
};

Window window_of(const Imath::Box2i& box) {
    return {box.min.x, box.min.y, std::int64_t{box.max.x} - box.min.x + 1,
            std::int64_t{box.max.y} - box.min.y + 1};
}

bool same_window(const Window& window, const ExrWindow& planned) {
    return window.x == planned.x && window.y == planned.y && window.width == planned.width &&
           window.height == planned.height;
}

bool fits_32_bits(const Window& window) {
    return window.width > 0 && window.height > 0 && window.width <= UINT32_MAX &&
           window.height <= UINT32_MAX;
}

std::optional<int> first_rgb_part(const Imf::MultiPartInputFile& file) {
    for (int part = 0; part < file.parts(); ++part) {
        const Imf::Header& header = file.header(part);
        if (header.hasType() && Imf::isDeepData(header.type())) continue;
        const Imf::ChannelList& channels = header.channels();
        if (channels.findChannel("R") && channels.findChannel("G") && channels.findChannel("B"))
            return part;
    }
    return std::nullopt;
}

} // namespace

struct ExrImageDecoder::State {
    State(std::span<const std::uint8_t> source, const ExrDecodePlan& approved,
          const core::CancelToken& token)
        : bytes(source), plan(approved), cancel(token), reader(source, cancel) {}

    std::span<const std::uint8_t> bytes;
    ExrDecodePlan plan;
    core::CancelToken cancel;
    CancellableExrReader reader;
    std::unique_ptr<Imf::MultiPartInputFile> file;
};

namespace {

// The library's errors carry its own text; a cancel seen at any point wins.
template <class Body>
core::Result<void> run_library(const core::CancelToken& cancel, Body body) {
    try {
        body();
    } catch (const Cancelled&) {
        return image_reading_cancelled();
    } catch (const std::exception& error) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        return decoding_failed(kFormat, error.what());
    }
    return check_image_read_cancelled(cancel);
}

// Reads the planned part row by row into the storage; runs on the worker.
core::Result<void> decode_exr_pixels(ExrImageDecoder::State& state, std::span<std::uint8_t> out) {
    BRIVANTA_TRY_VOID(check_image_read_cancelled(state.cancel));
    const ExrDecodePlan& plan = state.plan;
    ExrPixelStorage storage(plan);
    const auto read = run_library(state.cancel, [&] {
        storage.create(out.size() / 4);
        if (storage.state() != ExrPixelStorage::State::Ready) return;
        Imf::InputPart part(*state.file, static_cast<int>(plan.part_index));
        const ExrWindow& data = plan.data_window;
        std::vector<float> row(std::size_t{data.width} * 4);
        // The library addresses a sample as base + x × xStride + y × yStride; with a y stride of
        // 0 every line lands in the one row buffer. The base may lie outside the buffer, so it is
        // computed as an address, not as a pointer into it.
        char* base = reinterpret_cast<char*>(
            reinterpret_cast<std::uintptr_t>(row.data()) -
            static_cast<std::uintptr_t>(std::int64_t{data.x} * 4 *
                                        static_cast<std::int64_t>(sizeof(float))));
        Imf::FrameBuffer frame;
        const char* names[] = {"R", "G", "B", "A"};
        for (std::size_t c = 0; c < 4; ++c) {
            frame.insert(names[c], Imf::Slice(Imf::FLOAT, base + c * sizeof(float),
                                              4 * sizeof(float), 0, 1, 1, c == 3 ? 1.0 : 0.0));
        }
        part.setFrameBuffer(frame);
        for (std::uint32_t y = 0; y < data.height; ++y) {
            part.readPixels(static_cast<int>(std::int64_t{data.y} + y));
            for (std::uint32_t x = 0; x < data.width; ++x)
                storage.store(x, y, &row[std::size_t{x} * 4]);
        }
    });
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
    for (std::size_t first = 0; first < floats.size(); first += kCopyBlockFloats) {
        BRIVANTA_TRY_VOID(check_image_read_cancelled(state.cancel));
        const std::size_t count = std::min(kCopyBlockFloats, floats.size() - first);
        std::memcpy(out.data() + first * 4, floats.data() + first, count * 4);
    }
    return {};
}

struct WorkerJob {
    ExrImageDecoder::State* state;
    std::span<std::uint8_t> out;
    std::optional<core::Result<void>> result;
};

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
    int error = pthread_attr_setstacksize(&attributes, kWorkerStack);
    pthread_t worker{};
    if (error == 0) error = pthread_create(&worker, &attributes, run_worker, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0)
        return Error::from_errno(error, {"无法启动EXR解码线程", "Cannot start the EXR decode thread"});
    pthread_join(worker, nullptr);
    if (!job.result) {
        return adapter_error(core::ErrorKind::internal, "EXR解码线程失败",
                             "EXR decode thread failed");
    }
    return std::move(*job.result);
}

core::Result<void> check_library_view(const ExrImageDecoder::State& state) {
    const Imf::MultiPartInputFile& file = *state.file;
    const auto index = first_rgb_part(file);
    if (!index) {
        return adapter_error(core::ErrorKind::bad_input, "EXR不含平面RGB层",
                             "EXR has no flat RGB layer");
    }
    const Imf::Header& header = file.header(*index);
    const Window display = window_of(header.displayWindow());
    const Window data = window_of(header.dataWindow());
    if (!fits_32_bits(display) || !fits_32_bits(data)) {
        return adapter_error(core::ErrorKind::bad_input, "EXR窗口过大", "EXR window is too large");
    }
    const bool alpha = header.channels().findChannel("A") != nullptr;
    const ExrDecodePlan& plan = state.plan;
    if (static_cast<std::uint64_t>(*index) != plan.part_index ||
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
    limit_header_sizes();
    auto state = std::make_unique<ExrImageDecoder::State>(bytes, plan, cancel);
    // No worker threads of the library's own: the one decode thread reads every block.
    BRIVANTA_TRY_VOID(run_library(cancel, [&] {
        state->file = std::make_unique<Imf::MultiPartInputFile>(state->reader, 0);
    }));
    BRIVANTA_TRY_VOID(check_library_view(*state));
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    return ExrImageDecoder(std::move(state));
}

core::Result<void> read_exr_image(ExrImageDecoder& decoder, std::span<std::uint8_t> out) {
    ExrImageDecoder::State& state = *decoder.state_;
    BRIVANTA_TRY_VOID(check_image_read_cancelled(state.cancel));
    if (out.size() != planned_bytes(state.plan)) return size_mismatch();
    auto result = run_exr_decode_thread(state, out);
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
        float sample[4] = {0, 0, 0, 1};
        std::memcpy(sample, floats.data() + i * channels * 4, channels * 4);
        std::uint8_t* pixel = image.pixels.data() + i * 4;
        pixel[0] = float_to_byte(sample[2]);
        pixel[1] = float_to_byte(sample[1]);
        pixel[2] = float_to_byte(sample[0]);
        pixel[3] = float_to_byte(sample[3]);
    }
    return image;
}

constinit const DecoderEntry kOpenExrDecoder{kFormat, ImageSourceFormat::OpenExr, sniff,
                                             decode_table_entry};

} // namespace brivanta::image
