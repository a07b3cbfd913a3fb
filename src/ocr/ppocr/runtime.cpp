/*
 * Loads the ONNX Runtime library at run time and runs models through its C function table. The
 * calls have a fixed order: bind_onnx_runtime publishes the table, create_ocr_session makes the
 * process-wide environment on first need and opens a model, OcrRunOptions::create ties run options
 * to a cancel token, and the run functions feed one float tensor through run_session. Results come
 * back as copies, or as a view that a reader gets while the runtime's buffer is still alive.
 * Runtime statuses become core errors, with a cancelled run told apart from a failed one.
 */
#include "ocr/ppocr/runtime.hpp"

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/checked_math.hpp"
#include "ocr/ocr_error.hpp"
#include "ocr/ppocr/ort_api.hpp"
#include "platform/dynamic_library.hpp"

namespace brivanta::ocr::ppocr {

namespace {

using core::ErrorKind;

// The largest element count accepted, for model inputs and outputs alike. It is 2^26, so 256 MiB
// as 4-byte floats.
constexpr std::uint64_t kTensorElementBudget = 67'108'864;
// Compared word for word with the runtime's message in run_session. If the two texts differ, a
// cancelled run is reported as an internal error.
constexpr const char* kTerminatedMessage = "Exiting due to terminate flag being set to true.";

// The table stays valid for the life of the process once published: the library is never unloaded.
std::atomic<const void* const*> g_api{nullptr};

// The lock covers binding and the creation of the environment. env and cpu_memory are set together
// and not changed afterwards; create_ocr_session and run_session read them without the lock, after
// ensure_ocr_environment has succeeded.
struct BindingState {
    std::mutex lock;
    std::optional<std::filesystem::path> bound_path;
    ort::Env* env = nullptr;
    ort::MemoryInfo* cpu_memory = nullptr;
};

// A function-local static is built on first use, and the language makes that first use
// thread-safe.
BindingState& binding() {
    static BindingState state;
    return state;
}

// Null until a library is bound. The acquire pairs with the release store in bind_onnx_runtime, so
// a thread that sees the pointer also sees what was written before it was published.
const void* const* api() { return g_api.load(std::memory_order_acquire); }

core::Error not_initialised() { return ocr_error(ErrorKind::unavailable, "OCR 运行库尚未初始化"); }

struct StatusReading {
    int code = ort::kErrorOk;
    std::string message;
};

// Reads and releases a runtime status.
StatusReading read_status(ort::Status* status) {
    const auto* table = api();
    StatusReading reading;
    reading.code = ort::entry<ort::Slot::GetErrorCode>(table)(status);
    reading.message = compose_runtime_error_message(
        reading.code, ort::entry<ort::Slot::GetErrorMessage>(table)(status));
    // The message text belongs to the status, so it has to be copied into the reading before this
    // release.
    ort::entry<ort::Slot::ReleaseStatus>(table)(status);
    return reading;
}

// A null status is the runtime's way of saying success. Any other status is used up here, since
// read_status releases it, and its code survives only as far as the message shows it. run_session
// needs the code itself and so calls read_status directly.
core::Result<void> check_status(ort::Status* status) {
    if (!status) return core::ok();
    return ocr_error(ErrorKind::internal, read_status(status).message);
}

// Keeps sequences with a proper lead byte and continuation bytes, and puts U+FFFD in place of each
// byte that starts none. For E4 BD 41, the lead asks for three bytes but 41 is no continuation, so
// E4 is replaced; BD cannot lead and is replaced too; 41 is kept as "A".
std::string valid_utf8_or_replaced(const char* text) {
    std::string out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0, n = std::strlen(text);
    while (i < n) {
        const unsigned char lead = bytes[i];
        // The shifts leave the marker bits of the lead byte: 110 is 6, 1110 is 14 and 11110 is 30.
        // A stray continuation byte matches none of them and gets length 0.
        std::size_t length = lead < 0x80         ? 1
                             : (lead >> 5) == 6  ? 2
                             : (lead >> 4) == 14 ? 3
                             : (lead >> 3) == 30 ? 4
                                                 : 0;
        // A sequence cut off by the end of the text fails here, before its missing bytes are read.
        bool valid = length > 0 && i + length <= n;
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (bytes[i + k] & 0xC0) == 0x80;
        if (valid) {
            out.append(text + i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            // Steps over one byte only, so a good character right after a broken lead byte is not
            // lost with it.
            ++i;
        }
    }
    return out;
}

struct TypeInfoDeleter {
    void operator()(ort::TensorTypeAndShapeInfo* info) const {
        ort::entry<ort::Slot::ReleaseTensorTypeAndShapeInfo>(api())(info);
    }
};
// unique_ptr does not call its deleter for null, so an output slot the runtime left empty can be
// held in a ValuePtr as well.
struct ValueDeleter {
    void operator()(ort::Value* value) const { ort::entry<ort::Slot::ReleaseValue>(api())(value); }
};
using ValuePtr = std::unique_ptr<ort::Value, ValueDeleter>;

// The shape and data of an output, read in place.
core::Result<OcrTensorView> view_output(ort::Value* value) {
    const auto* table = api();
    ort::TensorTypeAndShapeInfo* raw_info = nullptr;
    BRIVANTA_TRY_VOID(
        check_status(ort::entry<ort::Slot::GetTensorTypeAndShape>(table)(value, &raw_info)));
    // Owned from here on, because each of the checks below can return early.
    std::unique_ptr<ort::TensorTypeAndShapeInfo, TypeInfoDeleter> info(raw_info);
    int element_type = 0;
    BRIVANTA_TRY_VOID(check_status(
        ort::entry<ort::Slot::GetTensorElementType>(table)(info.get(), &element_type)));
    // The buffer is read as floats further down, so any other element type has to be refused
    // first.
    if (element_type != ort::kElementTypeFloat)
        return ocr_error(ErrorKind::bad_input, "OCR 模型输出 tensor 无效");
    std::size_t rank = 0;
    BRIVANTA_TRY_VOID(
        check_status(ort::entry<ort::Slot::GetDimensionsCount>(table)(info.get(), &rank)));
    std::vector<std::int64_t> dims(rank);
    BRIVANTA_TRY_VOID(
        check_status(ort::entry<ort::Slot::GetDimensions>(table)(info.get(), dims.data(), rank)));
    OcrTensorView view;
    for (const auto dim : dims) {
        // Cast to unsigned, a negative dimension would turn into a huge size.
        if (dim < 0) return ocr_error(ErrorKind::bad_input, "OCR 模型输出维度为负");
        view.shape.push_back(static_cast<std::uint64_t>(dim));
    }
    // Also refuses a scalar, a zero dimension and a shape over the element budget. All of these
    // are reported as bad input, because the shape came from the model.
    auto count = ocr_tensor_element_count(view.shape);
    if (!count) return ocr_error(ErrorKind::bad_input, "OCR 模型输出 tensor 无效");
    void* data = nullptr;
    BRIVANTA_TRY_VOID(
        check_status(ort::entry<ort::Slot::GetTensorMutableData>(table)(value, &data)));
    if (!data) return ocr_error(ErrorKind::bad_input, "OCR 模型输出 tensor 无效");
    // The view points into the buffer of the value and is good only while that value lives.
    view.data = {static_cast<const float*>(data), static_cast<std::size_t>(*count)};
    return view;
}

// The floats are copied out, so the result may outlive the runtime's value.
core::Result<OcrTensor> copy_output(ort::Value* value) {
    BRIVANTA_TRY(OcrTensorView view, view_output(value));
    return OcrTensor{std::move(view.shape), {view.data.begin(), view.data.end()}};
}

core::Result<std::vector<std::string>> session_names(ort::Session* session, bool inputs) {
    const auto* table = api();
    ort::Allocator* allocator = nullptr;
    BRIVANTA_TRY_VOID(
        check_status(ort::entry<ort::Slot::GetAllocatorWithDefaultOptions>(table)(&allocator)));
    std::size_t count = 0;
    BRIVANTA_TRY_VOID(check_status(
        inputs ? ort::entry<ort::Slot::SessionGetInputCount>(table)(session, &count)
               : ort::entry<ort::Slot::SessionGetOutputCount>(table)(session, &count)));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        char* name = nullptr;
        BRIVANTA_TRY_VOID(check_status(
            inputs ? ort::entry<ort::Slot::SessionGetInputName>(table)(session, i, allocator, &name)
                   : ort::entry<ort::Slot::SessionGetOutputName>(table)(session, i, allocator,
                                                                        &name)));
        // A missing name is kept as an empty string, so that position i still stands for input or
        // output i.
        names.emplace_back(name ? name : "");
        // The runtime allocated the name with this allocator, so it goes back there once copied.
        if (name) (void)ort::entry<ort::Slot::AllocatorFree>(table)(allocator, name);
    }
    return names;
}

} // namespace

// Multiplies the dimensions; an empty shape or a zero dimension is bad input. {1, 3, 48, 320}
// gives 46,080. {1, 1, 8192, 8192} gives 67,108,864, exactly the budget, and still passes.
core::Result<std::uint64_t> ocr_tensor_element_count(const std::vector<std::uint64_t>& shape) {
    if (shape.empty()) return ocr_error(ErrorKind::bad_input, "OCR tensor 形状无效");
    std::uint64_t count = 1;
    for (const auto dim : shape) {
        if (dim == 0) return ocr_error(ErrorKind::bad_input, "OCR tensor 形状无效");
        // Without the check the product could wrap round and slip under the budget: 2^32 times
        // 2^32 is 0 in 64 bits.
        auto product = core::checked_mul(count, dim);
        if (!product) return ocr_error(ErrorKind::budget, "OCR tensor 尺寸溢出");
        count = *product;
    }
    if (count > kTensorElementBudget)
        return ocr_error(ErrorKind::budget, "OCR tensor 超过工作区预算");
    return count;
}

// A published code with a message passes through unchanged, which run_session relies on when it
// compares the text. Otherwise the code is spelled out and the message made valid UTF-8: code 14
// with a null message gives "ORT 原始错误码 14（ORT_NOT_FOUND）：原生错误消息为空".
std::string compose_runtime_error_message(int code, const char* message) {
    if (code >= 0 && code <= ort::kLastPublishedErrorCode && message) return message;
    const char* name = code == 12   ? "ORT_MODEL_LOAD_CANCELED"
                       : code == 13 ? "ORT_MODEL_REQUIRES_COMPILATION"
                       : code == 14 ? "ORT_NOT_FOUND"
                                    : "未知或异常原生错误码";
    const std::string text =
        message ? valid_utf8_or_replaced(message) : std::string("原生错误消息为空");
    return "ORT 原始错误码 " + std::to_string(code) + "（" + name + "）：" + text;
}

// Binds the process to one library. Repeating the call with the same path succeeds without loading
// again, and another path is refused as busy. A failure leaves bound_path unset, so a later call
// may try again.
core::Result<void> bind_onnx_runtime(const std::filesystem::path& library_path,
                                     std::string_view expected_version) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(library_path, ec);
    if (ec) return core::Error::from_errno(ec.value(), {"OCR 运行库路径", "OCR runtime path"});
    // Removes "." and ".." by text alone, so "/a/./b.so" and "/a/b.so" count as the same path.
    // Symbolic links are not resolved.
    absolute = absolute.lexically_normal();

    auto& state = binding();
    std::lock_guard guard(state.lock);
    if (state.bound_path) {
        if (*state.bound_path == absolute) return core::ok();
        return ocr_error(ErrorKind::busy,
                         "当前 OCR 进程已绑定另一运行库版本，请在新会话使用新版本");
    }
    auto library = platform::DynamicLibrary::open(absolute);
    if (!library) {
        return ocr_error(ErrorKind::unavailable,
                         "OCR 原生运行库加载失败：" + library.error().message().zh);
    }
    BRIVANTA_TRY(void* get_api_base, library->symbol("OrtGetApiBase"));
    const auto* base = reinterpret_cast<ort::GetApiBaseFn>(get_api_base)();
    if (!base) return ocr_error(ErrorKind::unavailable, "OCR 原生运行库未返回 API 基表");
    const char* version = base->get_version_string();
    if (!version) return ocr_error(ErrorKind::unavailable, "OCR 原生运行库未返回版本");
    if (std::string_view(version) != expected_version) {
        return ocr_error(ErrorKind::unavailable, "OCR 运行库版本不符：需要 " +
                                                     std::string(expected_version) + "，实际 " +
                                                     valid_utf8_or_replaced(version));
    }
    // The runtime returns null when it does not offer the requested API level.
    const void* const* table = base->get_api(ort::kApiLevel);
    if (!table) return ocr_error(ErrorKind::unavailable, "OCR 原生运行库不支持固定 API24");
    // Done only after every check has passed. The table points into the library, which therefore
    // has to stay loaded from now on.
    library->release_forever();
    // Stored before bound_path is set, so whoever finds a bound path under the lock also finds a
    // table.
    g_api.store(table, std::memory_order_release);
    state.bound_path = absolute;
    return core::ok();
}

// Makes the environment and the CPU memory description once; later calls find env set and return
// at once.
core::Result<void> ensure_ocr_environment() {
    auto& state = binding();
    std::lock_guard guard(state.lock);
    if (!state.bound_path) return not_initialised();
    if (state.env) return core::ok();
    const auto* table = api();
    ort::Env* env = nullptr;
    BRIVANTA_TRY_VOID(check_status(ort::entry<ort::Slot::CreateEnv>(table)(
        ort::kLoggingLevelWarning, "Brivanta OCR CPU", &env)));
    ort::MemoryInfo* memory = nullptr;
    if (auto created = check_status(ort::entry<ort::Slot::CreateCpuMemoryInfo>(table)(
            ort::kAllocatorDevice, ort::kMemTypeDefault, &memory));
        !created) {
        // Nothing has been stored in the shared state yet, so releasing env here lets the next
        // call start afresh.
        ort::entry<ort::Slot::ReleaseEnv>(table)(env);
        return std::unexpected(created.error());
    }
    // env marks the work as done, so it is set only when the memory description exists too.
    state.env = env;
    state.cpu_memory = memory;
    return core::ok();
}

core::Result<OcrSession> create_ocr_session(const std::filesystem::path& model_path, int threads,
                                            const std::filesystem::path* save_optimised_to) {
    if (threads != 1 && threads != 2 && threads != 4) {
        return ocr_error(ErrorKind::bad_input, "OCR CPU 线程数仅支持 1、2 或 4");
    }
    if (!api()) return not_initialised();
    BRIVANTA_TRY_VOID(ensure_ocr_environment());
    const auto* table = api();
    ort::SessionOptions* raw_options = nullptr;
    BRIVANTA_TRY_VOID(
        check_status(ort::entry<ort::Slot::CreateSessionOptions>(table)(&raw_options)));
    // Frees the options on each way out, including the early returns of the settings below.
    std::unique_ptr<ort::SessionOptions, void (*)(ort::SessionOptions*)> options(
        raw_options,
        [](ort::SessionOptions* o) { ort::entry<ort::Slot::ReleaseSessionOptions>(api())(o); });
    BRIVANTA_TRY_VOID(
        check_status(ort::entry<ort::Slot::SetIntraOpNumThreads>(table)(options.get(), threads)));
    // Operators run one after another, so the requested threads all serve the inside of a single
    // operator.
    BRIVANTA_TRY_VOID(
        check_status(ort::entry<ort::Slot::SetInterOpNumThreads>(table)(options.get(), 1)));
    BRIVANTA_TRY_VOID(check_status(ort::entry<ort::Slot::SetSessionExecutionMode>(table)(
        options.get(), ort::kExecutionModeSequential)));
    BRIVANTA_TRY_VOID(check_status(ort::entry<ort::Slot::SetSessionGraphOptimizationLevel>(table)(
        options.get(), ort::kGraphOptimizationAll)));
    // A memory pattern is planned and kept per input shape, and the line models see a new width on
    // almost every run; without it the arena serves each run directly. Same peak, a little faster.
    BRIVANTA_TRY_VOID(check_status(ort::entry<ort::Slot::DisableMemPattern>(table)(options.get())));
    // Idle threads of a pool sleep instead of spinning between the operators of a run. Spinning
    // bought the detection model a little wall time on an idle machine, but on a busy one the
    // spinning threads took processor time from everything else: on generated 1080p pages, with
    // other builds running, a page took 10.3 s of processor time spinning and 8.0 s sleeping, in
    // the same wall time.
    BRIVANTA_TRY_VOID(check_status(ort::entry<ort::Slot::AddSessionConfigEntry>(table)(
        options.get(), "session.intra_op.allow_spinning", "0")));
    if (save_optimised_to) {
        // With this path set, creating the session also writes the optimised graph to that file.
        BRIVANTA_TRY_VOID(check_status(ort::entry<ort::Slot::SetOptimizedModelFilePath>(table)(
            options.get(), save_optimised_to->c_str())));
        // The runtime warns that a graph optimised at the highest level suits this processor only;
        // the saved file's name is tied to the processor's vector width for that reason.
        BRIVANTA_TRY_VOID(check_status(ort::entry<ort::Slot::SetSessionLogSeverityLevel>(table)(
            options.get(), ort::kLoggingLevelError)));
    }
    ort::Session* raw_session = nullptr;
    BRIVANTA_TRY_VOID(check_status(ort::entry<ort::Slot::CreateSession>(table)(
        binding().env, model_path.c_str(), options.get(), &raw_session)));
    OcrSession session;
    // Takes ownership before the names are read, so a failure there still releases the session.
    session.handle.reset(raw_session,
                         [](ort::Session* s) { ort::entry<ort::Slot::ReleaseSession>(api())(s); });
    BRIVANTA_TRY(session.input_names, session_names(raw_session, true));
    BRIVANTA_TRY(session.output_names, session_names(raw_session, false));
    // run_session takes the first input name and its callers take the first output without
    // looking, so both lists must have an entry.
    if (session.input_names.empty() || session.output_names.empty()) {
        return ocr_error(ErrorKind::bad_input, "OCR 模型缺少输入或输出");
    }
    return session;
}

// Shared by the cancel hook and hook_fired, which may be called from different threads.
struct OcrRunOptions::HookState {
    std::mutex lock;
    bool terminated = false;
};

// Prepares two sets of run options, since a run may keep the memory arena or shrink it afterwards.
// One hook terminates both, so cancelling works whichever set a run uses.
core::Result<OcrRunOptions> OcrRunOptions::create(const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(token.check());
    if (!api()) return not_initialised();
    const auto make = []() -> core::Result<std::shared_ptr<ort::RunOptions>> {
        ort::RunOptions* raw = nullptr;
        BRIVANTA_TRY_VOID(check_status(ort::entry<ort::Slot::CreateRunOptions>(api())(&raw)));
        return std::shared_ptr<ort::RunOptions>(
            raw, [](ort::RunOptions* o) { ort::entry<ort::Slot::ReleaseRunOptions>(api())(o); });
    };
    BRIVANTA_TRY(auto options, make());
    BRIVANTA_TRY(auto releasing, make());
    // Asks the runtime to give unused arena memory of CPU device 0 back at the end of a run.
    BRIVANTA_TRY_VOID(check_status(ort::entry<ort::Slot::AddRunConfigEntry>(api())(
        releasing.get(), "memory.enable_memory_arena_shrinkage", "cpu:0")));
    auto state = std::make_shared<HookState>();
    // The hook holds its own references to both option sets and the state, so they live at least
    // as long as the hook does.
    auto hook = std::make_shared<std::function<core::Result<void>()>>(
        [options, releasing, state]() -> core::Result<void> {
            std::lock_guard guard(state->lock);
            // Firing again does nothing and counts as success.
            if (state->terminated) return core::ok();
            state->terminated = true;
            BRIVANTA_TRY_VOID(
                check_status(ort::entry<ort::Slot::RunOptionsSetTerminate>(api())(options.get())));
            return check_status(
                ort::entry<ort::Slot::RunOptionsSetTerminate>(api())(releasing.get()));
        });
    // Registered last, when everything the hook touches exists and no earlier step can fail any
    // more.
    BRIVANTA_TRY_VOID(token.register_hook(hook));
    return OcrRunOptions(std::move(options), std::move(releasing), std::move(state),
                         std::move(hook), token);
}

// Takes the hook off the token, so that a later cancel no longer reaches these options.
OcrRunOptions::~OcrRunOptions() {
    if (hook_) token_.remove_hook(hook_);
}

// Waits for a hook that is just running, as the hook holds the lock until it has dealt with both
// option sets.
bool OcrRunOptions::hook_fired() const {
    std::lock_guard guard(state_->lock);
    return state_->terminated;
}

namespace {

// Runs the session on one input; the outputs stay in the runtime's own buffers.
core::Result<std::vector<ValuePtr>> run_session(const OcrRunOptions& options,
                                                const OcrSession& session, const OcrTensor& input,
                                                ArenaAfterRun after = ArenaAfterRun::Keep) {
    BRIVANTA_TRY_VOID(options.token().check());
    auto count = ocr_tensor_element_count(input.shape);
    // The runtime gets shape and buffer separately, so they must agree: {1, 3, 2, 2} needs exactly
    // 12 floats. A shape that is invalid or over budget ends here too.
    if (!count || *count != input.data.size()) {
        return ocr_error(ErrorKind::internal, "OCR tensor 形状与数据长度不符");
    }
    const auto* table = api();
    if (!table) return not_initialised();
    // The runtime wants signed dimensions. The count check has already limited each one to 2^26,
    // so none can overflow.
    std::vector<std::int64_t> dims(input.shape.begin(), input.shape.end());
    ort::Value* raw_input = nullptr;
    // The runtime only reads an input tensor, so handing it our const buffer is safe.
    BRIVANTA_TRY_VOID(check_status(ort::entry<ort::Slot::CreateTensorWithDataAsOrtValue>(table)(
        binding().cpu_memory, const_cast<float*>(input.data.data()),
        input.data.size() * sizeof(float), dims.data(), dims.size(), ort::kElementTypeFloat,
        &raw_input)));
    // The tensor borrows the buffer of input and is released when this function returns, which is
    // why callers may drop their input afterwards.
    ValuePtr input_value(raw_input);
    // Catches a cancel that came while the tensor was being made, before the costly run starts.
    BRIVANTA_TRY_VOID(options.token().check());

    const char* input_name = session.input_names.front().c_str();
    std::vector<const char*> output_names;
    for (const auto& name : session.output_names)
        output_names.push_back(name.c_str());
    // Null entries tell the runtime to allocate the outputs itself.
    std::vector<ort::Value*> outputs(output_names.size(), nullptr);
    const ort::Value* inputs[] = {input_value.get()};
    ort::Status* status = ort::entry<ort::Slot::Run>(table)(
        session.handle.get(), options.handle(after), &input_name, inputs, 1, output_names.data(),
        output_names.size(), outputs.data());
    // Ownership is taken before the status is looked at, so outputs handed back by a failed run
    // are released as well.
    std::vector<ValuePtr> owned;
    for (auto* value : outputs)
        owned.emplace_back(value);
    if (status) {
        const StatusReading reading = read_status(status);
        // Only a run that our own cancel hook terminated counts as a cancellation; the same runtime
        // error without a cancelled token stays an error.
        if (options.token().is_cancelled() && options.hook_fired() &&
            reading.code == ort::kErrorFail && reading.message == kTerminatedMessage) {
            return ocr_cancelled();
        }
        return ocr_error(ErrorKind::internal, reading.message);
    }
    // After this check callers can use each value without testing for null.
    for (const auto& value : owned) {
        if (!value) return ocr_error(ErrorKind::bad_input, "OCR 模型输出 tensor 无效");
    }
    return owned;
}

} // namespace

// Copies every output in the order of the session's output names. One that cannot be read fails
// the whole call.
core::Result<std::vector<OcrTensor>> run_ocr_model_outputs(const OcrRunOptions& options,
                                                           const OcrSession& session,
                                                           const OcrTensor& input) {
    BRIVANTA_TRY(auto owned, run_session(options, session, input));
    std::vector<OcrTensor> tensors;
    for (auto& value : owned) {
        BRIVANTA_TRY(auto tensor, copy_output(value.get()));
        tensors.push_back(std::move(tensor));
    }
    return tensors;
}

core::Result<OcrTensor> run_ocr_model(const OcrRunOptions& options, const OcrSession& session,
                                      OcrTensor input, ArenaAfterRun after) {
    BRIVANTA_TRY(auto owned, run_session(options, session, input, after));
    // Frees the input floats before the output is copied, so the two are not held in memory
    // together. Only the first output is returned.
    input = {};
    return copy_output(owned.front().get());
}

// Hands the first output to the reader without copying it. owned keeps the buffer alive until the
// reader returns, so the reader must not keep the view. Its result becomes the result of the call.
core::Result<void> run_ocr_model_reading(const OcrRunOptions& options, const OcrSession& session,
                                         OcrTensor input, const OcrOutputReader& read) {
    BRIVANTA_TRY(auto owned, run_session(options, session, input));
    input = {};
    BRIVANTA_TRY(const OcrTensorView view, view_output(owned.front().get()));
    return read(view);
}

// Tells three cases apart: the text when the key exists, an empty optional when the model lacks
// it, and an error when the key is invalid or the runtime fails.
core::Result<std::optional<std::string>> read_model_metadata(const OcrSession& session,
                                                             std::string_view key) {
    // The key is passed as a C string, so an embedded zero byte would cut it short and look up a
    // different key.
    if (key.empty() || key.size() > 1024 || key.find('\0') != std::string_view::npos) {
        return ocr_error(ErrorKind::bad_input, "模型元数据键无效");
    }
    const auto* table = api();
    if (!table) return not_initialised();
    ort::ModelMetadata* raw = nullptr;
    BRIVANTA_TRY_VOID(check_status(
        ort::entry<ort::Slot::SessionGetModelMetadata>(table)(session.handle.get(), &raw)));
    std::unique_ptr<ort::ModelMetadata, void (*)(ort::ModelMetadata*)> metadata(
        raw, [](ort::ModelMetadata* m) { ort::entry<ort::Slot::ReleaseModelMetadata>(api())(m); });
    ort::Allocator* allocator = nullptr;
    BRIVANTA_TRY_VOID(
        check_status(ort::entry<ort::Slot::GetAllocatorWithDefaultOptions>(table)(&allocator)));
    // A string_view need not end in a zero byte, so the key is copied to get one.
    const std::string owned_key(key);
    char* value = nullptr;
    BRIVANTA_TRY_VOID(check_status(ort::entry<ort::Slot::ModelMetadataLookupCustomMetadataMap>(
        table)(metadata.get(), allocator, owned_key.c_str(), &value)));
    if (!value) return std::optional<std::string>();
    // Copied first, because the runtime's buffer is freed on the next line.
    std::optional<std::string> text(value);
    (void)ort::entry<ort::Slot::AllocatorFree>(table)(allocator, value);
    return text;
}

} // namespace brivanta::ocr::ppocr
