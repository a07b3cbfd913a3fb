#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"

namespace brivanta::ocr::ppocr {

namespace ort {
struct Session;
struct RunOptions;
} // namespace ort

// A dense f32 tensor in row-major order.
struct OcrTensor {
    std::vector<std::uint64_t> shape;
    std::vector<float> data;
};

// The element count of a shape, refused when empty, zero-sized, overflowing or over the budget of
// 67,108,864 elements (256 MiB of floats).
core::Result<std::uint64_t> ocr_tensor_element_count(const std::vector<std::uint64_t>& shape);

// The readable message of a runtime status: the runtime's own text for the published codes 0–11,
// a composed text naming the raw code otherwise.
std::string compose_runtime_error_message(int code, const char* message);

// Loads the runtime library once per process and insists on one exact version at API level 24.
// Binding the same path again is a no-op; another path is refused for the life of the process.
core::Result<void> bind_onnx_runtime(const std::filesystem::path& library_path,
                                     std::string_view expected_version);
core::Result<void> ensure_ocr_environment();

struct OcrSession {
    std::shared_ptr<ort::Session> handle;
    std::vector<std::string> input_names;
    std::vector<std::string> output_names;
};

// Threads must be 1, 2 or 4: sessions run sequentially with one inter-op thread. With
// `save_optimised_to`, the runtime also writes the model as it optimised it to that file.
core::Result<OcrSession> create_ocr_session(const std::filesystem::path& model_path, int threads,
                                            const std::filesystem::path* save_optimised_to = nullptr);

// What a run leaves in its session's memory arena: the arena keeps what the run used for the next
// run, or gives what it no longer uses back to the system when the run ends.
enum class ArenaAfterRun { Keep, Release };

// Run options of one request, tied to its cancel token: cancelling the token terminates the run.
class OcrRunOptions {
public:
    static core::Result<OcrRunOptions> create(const core::CancelToken& token);
    OcrRunOptions(OcrRunOptions&&) noexcept = default;
    OcrRunOptions& operator=(OcrRunOptions&&) noexcept = default;
    ~OcrRunOptions();

    ort::RunOptions* handle(ArenaAfterRun after = ArenaAfterRun::Keep) const {
        return after == ArenaAfterRun::Keep ? options_.get() : releasing_.get();
    }
    const core::CancelToken& token() const { return token_; }
    bool hook_fired() const;

private:
    struct HookState;
    OcrRunOptions(std::shared_ptr<ort::RunOptions> options,
                  std::shared_ptr<ort::RunOptions> releasing, std::shared_ptr<HookState> state,
                  core::CancelHook hook, core::CancelToken token)
        : options_(std::move(options)), releasing_(std::move(releasing)), state_(std::move(state)),
          hook_(std::move(hook)), token_(std::move(token)) {}

    std::shared_ptr<ort::RunOptions> options_;
    std::shared_ptr<ort::RunOptions> releasing_;
    std::shared_ptr<HookState> state_;
    core::CancelHook hook_;
    core::CancelToken token_;
};

// Runs the session on one input given by position and returns every output, in session order.
core::Result<std::vector<OcrTensor>> run_ocr_model_outputs(const OcrRunOptions& options,
                                                           const OcrSession& session,
                                                           const OcrTensor& input);
// Runs the session and returns its first output, the only one the text models have. The input is
// taken so that its buffer is freed as soon as the run ends, before the output is copied out: on a
// full screen the detection input alone is 25 MB.
core::Result<OcrTensor> run_ocr_model(const OcrRunOptions& options, const OcrSession& session,
                                      OcrTensor input, ArenaAfterRun after = ArenaAfterRun::Keep);

// The first output of a run, left where the runtime keeps it: valid only inside the reader that
// it is given to.
struct OcrTensorView {
    std::vector<std::uint64_t> shape;
    std::span<const float> data;
};
using OcrOutputReader = std::function<core::Result<void>(const OcrTensorView&)>;
// Runs the session like `run_ocr_model` but lets `read` look at the first output in the runtime's
// buffer instead of a copy; the buffer goes back to the runtime when `read` returns. Spares the
// copy of an output that is read once, like the recognition model's scores of every class at
// every step (megabytes per line).
core::Result<void> run_ocr_model_reading(const OcrRunOptions& options, const OcrSession& session,
                                         OcrTensor input, const OcrOutputReader& read);

// A custom metadata value of the model, or nothing when the key is absent.
core::Result<std::optional<std::string>> read_model_metadata(const OcrSession& session,
                                                             std::string_view key);

} // namespace brivanta::ocr::ppocr
