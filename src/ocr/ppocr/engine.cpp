#include "ocr/ppocr/engine.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/bilingual_text.hpp"
#include "core/file_io/bounded_read.hpp"
#include "core/worker_pool.hpp"
#include "ocr/ocr_error.hpp"
#include "ocr/ppocr/assets.hpp"
#include "ocr/ppocr/manifest.hpp"
#include "ocr/ppocr/optimised_models.hpp"
#include "platform/process_stats.hpp"
#include "platform/thread_cpu.hpp"

namespace brivanta::ocr::ppocr {

namespace {

using core::ErrorKind;

constexpr std::uint64_t kMaxPixels = 32'000'000;
// The recognition dictionary is a few hundred KiB of characters, one a line; its size was checked
// against the manifest already, so this only bounds what a read can take.
constexpr std::uint64_t kDictionaryBudgetBytes = 16 * 1024 * 1024;
constexpr int kLineModelThreads = 1;

struct RecognitionPart {
    OcrSession classification;
    OcrSession recognition;
    std::vector<std::string> dictionary;
};

struct EngineSlot {
    std::optional<OcrSession> detection;
    std::optional<RecognitionPart> recognition;
    int threads = 0;
    Manifest manifest;
};

struct Engine {
    std::mutex lock;
    EngineSlot slots[2];
};

// Never destroyed: the sessions live until the process ends, and releasing them at exit would
// only make every short-lived caller (the console program) wait for the runtime to tear them down.
Engine& engine() {
    static Engine& instance = *new Engine;
    return instance;
}

core::Result<std::unique_lock<std::mutex>> lock_ocr_engine(const core::CancelToken& token,
                                                           OcrTiming& timing) {
    const auto start = OcrClock::now();
    std::unique_lock lock(engine().lock, std::defer_lock);
    while (true) {
        BRIVANTA_TRY_VOID(token.check());
        if (lock.try_lock()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    timing.lock_wait_ms = elapsed_ms(start);
    BRIVANTA_TRY_VOID(token.check());
    return lock;
}

core::Result<void> check_engine_image(const BgraView& image) {
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    // From 2^62 pixels on, four bytes a pixel no longer fit the 64-bit length.
    if (image.width == 0 || image.height == 0 || pixels >= (std::uint64_t{1} << 62) ||
        image.byte_length != pixels * 4) {
        return ocr_error(ErrorKind::bad_input, "OCR 图像尺寸与 BGRA 数据不一致");
    }
    if (pixels > kMaxPixels) {
        return core::Error::budget({"OCR 图像超过工作区预算，请缩小识别范围",
                                    "The image is too large for OCR; select a smaller area"});
    }
    return core::ok();
}

// The loaded model must be the one the manifest describes: its input and output names.
core::Result<void> check_session_names(const OcrSession& session, const std::string& input,
                                       const std::string& output, const char* what) {
    if (session.input_names.size() != 1 || session.input_names.front() != input ||
        session.output_names.empty() || session.output_names.front() != output) {
        return ocr_error(ErrorKind::bad_input,
                         std::string("OCR ") + what + "模型的输入输出与清单不符");
    }
    return core::ok();
}

// The optimised forms of the models are kept beside the OCR folder, since nothing but the
// verified assets lives inside it.
OptimisedModelPlace optimised_place_of(const AssetLocations& locations, const Manifest& manifest,
                                       const ManifestAsset& model) {
    return optimised_model_place(locations.ocr_root.parent_path() / "ocr-optimised", model.name,
                                 model.sha256, manifest.runtime.version);
}

EngineSlot& slot_of(OcrProfile profile) { return engine().slots[static_cast<int>(profile)]; }

// A slot whose detection session was built for the current thread count is kept as it is.
bool detection_is_current(const EngineSlot& slot, int threads) {
    return slot.detection && slot.threads == threads;
}

core::Result<EngineSlot*> ensure_detection_engine(OcrProfile profile,
                                                  const AssetLocations& locations,
                                                  const core::CancelToken& token,
                                                  OcrTiming& timing) {
    BRIVANTA_TRY_VOID(token.check());
    const int threads = ocr_thread_count();
    EngineSlot& slot = slot_of(profile);
    if (detection_is_current(slot, threads)) return &slot;
    auto step = OcrClock::now();
    auto prepared = prepare_ocr_assets(profile, locations, token, true);
    add_assets_ms(timing, step);
    if (!prepared) return std::unexpected(std::move(prepared).error());
    OcrPreparedAssets assets = std::move(*prepared);
    if (assets.profile != profile)
        return ocr_error(ErrorKind::internal, "OCR 检测资产与请求 profile 不匹配");
    step = OcrClock::now();
    BRIVANTA_TRY_VOID(bind_onnx_runtime(assets.runtime_library, assets.manifest.runtime.version));
    timing.runtime_ms = elapsed_ms(step);
    BRIVANTA_TRY_VOID(token.check());
    const auto cpu_before = platform::current_thread_times();
    step = OcrClock::now();
    BRIVANTA_TRY_VOID(ensure_ocr_environment());
    timing.environment_ms = elapsed_ms(step);
    if (const auto cpu_after = platform::current_thread_times(); cpu_before && cpu_after) {
        const auto busy = [](const platform::ThreadTimes& t) {
            return t.kernel_100ns + t.user_100ns;
        };
        // 100-ns units to milliseconds.
        timing.environment_cpu_ms = static_cast<double>(busy(*cpu_after) - busy(*cpu_before)) / 1e4;
    }
    BRIVANTA_TRY_VOID(token.check());
    step = OcrClock::now();
    BRIVANTA_TRY(OcrSession detection,
                 create_session_keeping_optimised(
                     assets.detection,
                     optimised_place_of(locations, assets.manifest, assets.manifest.models.detection),
                     threads, token));
    timing.detection_ms = elapsed_ms(step);
    const auto& contract = assets.manifest.models.contract;
    BRIVANTA_TRY_VOID(check_session_names(detection, contract.detection_input,
                                          contract.detection_output, "检测"));
    BRIVANTA_TRY_VOID(token.check());
    slot.detection = std::move(detection);
    slot.recognition.reset();
    slot.threads = threads;
    slot.manifest = std::move(assets.manifest);
    return &slot;
}

core::Result<std::string> read_text_file(const std::filesystem::path& path) {
    auto bytes = core::read_file_bounded(path, {.budget_bytes = kDictionaryBudgetBytes});
    // Links, other non-regular files and oversized ones keep the refusal's own message.
    if (!bytes && bytes.error().kind() == ErrorKind::io) {
        return ocr_error(ErrorKind::io, "OCR 词典无法读取：" + path.string());
    }
    if (!bytes) return std::unexpected(std::move(bytes).error());
    return std::string(bytes->begin(), bytes->end());
}

// Builds what the recognition part of a slot holds, without touching the slot.
core::Result<RecognitionPart> build_recognition_part(OcrProfile profile,
                                                     const AssetLocations& locations,
                                                     const core::CancelToken& token,
                                                     OcrTiming& timing) {
    auto step = OcrClock::now();
    auto prepared = prepare_ocr_assets(profile, locations, token);
    add_assets_ms(timing, step);
    if (!prepared) return std::unexpected(std::move(prepared).error());
    OcrPreparedAssets assets = std::move(*prepared);
    step = OcrClock::now();
    if (assets.profile != profile)
        return ocr_error(ErrorKind::internal, "OCR 识别资产与检测引擎 profile 不匹配");
    BRIVANTA_TRY_VOID(bind_onnx_runtime(assets.runtime_library, assets.manifest.runtime.version));
    BRIVANTA_TRY_VOID(token.check());
    BRIVANTA_TRY(std::string text, read_text_file(assets.dictionary));
    auto dictionary = split_dictionary_text(text);
    const auto& contract = assets.manifest.models.contract;
    BRIVANTA_TRY_VOID(check_ocr_dictionary(profile, dictionary, contract.dictionary_entries));
    BRIVANTA_TRY_VOID(token.check());
    // The line models run with one intra-op thread each: the lines are read side by side, as many
    // at once as the engine's thread count, and one line's operators are small. Shared out among
    // a pool, every operator woke the pool's threads, which then spun or slept between operators:
    // on generated 1080p pages one thread a line took an eighth less processor time (3.65 → 3.19
    // s a page) for a tenth more wall time (0.91 → 1.00 s).
    //
    // Creating a session (reading, optimising and pre-packing the model) is mostly serial work, so
    // the two line models load side by side. Each checks its own names, so the first failure in
    // the usual order (orientation before recognition) is the one reported.
    struct LineModel {
        const std::filesystem::path* path;
        const ManifestAsset* asset;
        const std::string* input;
        const std::string* output;
        const char* role;
    };
    const LineModel models[] = {
        {&assets.classification, &assets.manifest.models.classification,
         &contract.classification_input, &contract.classification_output, "方向分类"},
        {&assets.recognition, &assets.manifest.models.recognition, &contract.recognition_input,
         &contract.recognition_output, "识别"},
    };
    BRIVANTA_TRY(auto sessions,
                 core::run_tasks_in_order<OcrSession>(
                     "brivanta-ocr-session", 2, 2, [&](std::size_t i) -> core::Result<OcrSession> {
                         const LineModel& model = models[i];
                         BRIVANTA_TRY(OcrSession session,
                                      create_session_keeping_optimised(
                                          *model.path,
                                          optimised_place_of(locations, assets.manifest,
                                                             *model.asset),
                                          kLineModelThreads, token));
                         BRIVANTA_TRY_VOID(
                             check_session_names(session, *model.input, *model.output, model.role));
                         return session;
                     }));
    BRIVANTA_TRY_VOID(token.check());
    timing.recognition_ms = elapsed_ms(step);
    return RecognitionPart{std::move(sessions[0]), std::move(sessions[1]), std::move(dictionary)};
}

core::Result<void> ensure_recognition_engine(EngineSlot& slot, OcrProfile profile,
                                             const AssetLocations& locations,
                                             const core::CancelToken& token, OcrTiming& timing) {
    BRIVANTA_TRY_VOID(token.check());
    if (slot.recognition) return core::ok();
    BRIVANTA_TRY(slot.recognition, build_recognition_part(profile, locations, token, timing));
    return core::ok();
}

// Makes the profile's slot complete. When the slot needs a new detection session, the recognition
// part is built on a second thread meanwhile: session creation is mostly serial work, and the two
// halves share nothing until they are installed. They are installed in the usual order (the
// detection session first, which empties the recognition part), and a detection failure is the
// one reported, as when the halves are built one after the other.
core::Result<EngineSlot*> ensure_complete_engine(OcrProfile profile,
                                                 const AssetLocations& locations,
                                                 const core::CancelToken& token,
                                                 OcrTiming& timing) {
    BRIVANTA_TRY_VOID(token.check());
    const int threads = ocr_thread_count();
    EngineSlot& current = slot_of(profile);
    if (detection_is_current(current, threads)) {
        BRIVANTA_TRY_VOID(ensure_recognition_engine(current, profile, locations, token, timing));
        return &current;
    }
    EngineSlot* slot = nullptr;
    std::optional<RecognitionPart> part;
    OcrTiming part_timing;
    auto built = core::run_tasks_in_order<void>(
        "brivanta-ocr-engine", 2, 2, [&](std::size_t half) -> core::Result<void> {
            if (half == 0) {
                BRIVANTA_TRY(slot, ensure_detection_engine(profile, locations, token, timing));
            } else {
                BRIVANTA_TRY(part, build_recognition_part(profile, locations, token, part_timing));
            }
            return core::ok();
        });
    if (part_timing.assets_ms)
        timing.assets_ms = timing.assets_ms.value_or(0) + *part_timing.assets_ms;
    timing.recognition_ms = part_timing.recognition_ms;
    BRIVANTA_TRY_VOID(std::move(built));
    BRIVANTA_TRY_VOID(token.check());
    if (slot->threads == threads) slot->recognition = std::move(part);
    BRIVANTA_TRY_VOID(ensure_recognition_engine(*slot, profile, locations, token, timing));
    // Loading the models left freed buffers in the heaps of both building threads; return them
    // before detection, the largest working set of a recognition, so they do not add to its peak.
    platform::release_free_heap_memory();
    return slot;
}

DetectionNormalisation normalisation_of(const ModelContract& contract) {
    return {contract.detection_mean, contract.detection_std};
}

} // namespace

int ocr_thread_count() {
    const unsigned available = platform::available_parallelism();
    if (available >= 4) return 4;
    if (available >= 2) return 2;
    return 1;
}

std::vector<std::string> split_dictionary_text(std::string_view text) {
    while (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string> entries;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        entries.emplace_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return entries;
}

core::Result<void> check_ocr_dictionary(OcrProfile profile, const std::vector<std::string>& entries,
                                        std::uint64_t expected) {
    const bool any_empty =
        std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.empty(); });
    if (entries.size() != expected || any_empty) {
        return ocr_error(ErrorKind::bad_input, "OCR " + std::string(ocr_profile_text(profile)) +
                                                   " 词典应有 " + std::to_string(expected) +
                                                   " 个非空原始项，实际 " +
                                                   std::to_string(entries.size()));
    }
    return core::ok();
}

core::Result<std::string> ocr_model_name(OcrProfile profile) {
    BRIVANTA_TRY(Manifest manifest, load_ocr_manifest(profile));
    return manifest.models.model_name;
}

core::Result<void> build_ocr_engine(OcrProfile profile, const AssetLocations& locations,
                                    const core::CancelToken& token, OcrTiming& timing) {
    BRIVANTA_TRY(auto lock, lock_ocr_engine(token, timing));
    BRIVANTA_TRY_VOID(ensure_complete_engine(profile, locations, token, timing));
    return token.check();
}

core::Result<OcrResult> recognize_text_local(const BgraView& image, OcrProfile profile,
                                             const core::Environment& environment,
                                             const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(check_engine_image(image));
    const auto start = OcrClock::now();
    OcrTiming timing;
    BRIVANTA_TRY(AssetLocations locations, default_asset_locations(environment));
    auto result = [&]() -> core::Result<OcrResult> {
        BRIVANTA_TRY(auto lock, lock_ocr_engine(token, timing));
        BRIVANTA_TRY(EngineSlot * slot, ensure_complete_engine(profile, locations, token, timing));
        BRIVANTA_TRY(OcrRunOptions options, OcrRunOptions::create(token));
        if (!slot->recognition) return ocr_error(ErrorKind::internal, "OCR 识别模型未初始化");
        const auto& contract = slot->manifest.models.contract;
        const LocalModels models{
            &*slot->detection,
            normalisation_of(contract),
            {&slot->recognition->classification,
             &slot->recognition->recognition,
             {contract.classification_height, contract.classification_width,
              contract.recognition_height, contract.recognition_classes, profile},
             slot->threads},
            slot->threads};
        const auto run_start = OcrClock::now();
        BRIVANTA_TRY(
            OcrResult recognised,
            run_local_recognition(models, options, image, slot->recognition->dictionary, token));
        timing.run_ms = elapsed_ms(run_start);
        BRIVANTA_TRY_VOID(token.check());
        return recognised;
    }();
    // The line is written after the lock and run options are released.
    if (result) append_ocr_timing(timing, "recognize", profile, start, environment);
    return result;
}

core::Result<std::vector<OcrBox>> detect_text_local(const BgraView& image, OcrProfile profile,
                                                    const core::Environment& environment,
                                                    const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(check_engine_image(image));
    const auto start = OcrClock::now();
    OcrTiming timing;
    BRIVANTA_TRY(AssetLocations locations, default_asset_locations(environment));
    auto regions = [&]() -> core::Result<std::vector<OcrBox>> {
        BRIVANTA_TRY(auto lock, lock_ocr_engine(token, timing));
        BRIVANTA_TRY(EngineSlot * slot, ensure_detection_engine(profile, locations, token, timing));
        BRIVANTA_TRY(OcrRunOptions options, OcrRunOptions::create(token));
        const auto run_start = OcrClock::now();
        BRIVANTA_TRY(auto boxes, detect_text_only(*slot->detection,
                                                  normalisation_of(slot->manifest.models.contract),
                                                  options, image, token, slot->threads));
        timing.run_ms = elapsed_ms(run_start);
        std::vector<OcrBox> found;
        for (const auto& box : boxes)
            found.push_back(box.box);
        BRIVANTA_TRY_VOID(token.check());
        return found;
    }();
    if (regions) append_ocr_timing(timing, "detect", profile, start, environment);
    return regions;
}

} // namespace brivanta::ocr::ppocr
