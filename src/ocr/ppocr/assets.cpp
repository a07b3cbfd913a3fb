/*
 * Makes sure the files a recognition profile needs are in place and verified. plan_ocr_assets
 * turns the manifests into an ordered list of target paths, sizes and hashes; verify_planned_files
 * checks them in parallel; prepare_ocr_assets then copies absent ones from a local mirror, while
 * check_ocr_assets_ready only reports whether they are all there. Both entry points hold one
 * process-wide lock throughout. A wrong file at a target is an error and is not replaced. Stamps
 * from earlier checks let unchanged files skip hashing.
 */
#include "ocr/ppocr/assets.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/data_directory.hpp"
#include "core/file_io/bounded_read.hpp"
#include "core/worker_pool.hpp"
#include "ocr/ocr_error.hpp"
#include "ocr/ppocr/staging_file.hpp"
#include "ocr/ppocr/verified_stamps.hpp"

namespace brivanta::ocr::ppocr {

namespace {

using core::ErrorKind;
namespace fs = std::filesystem;

constexpr std::size_t kReadChunk = 64 * 1024;
// Upper limit on the files checked side by side.
constexpr int kVerifyThreads = 4;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A stream over a regular file, opened without following a link at the path.
core::Result<FilePtr> open_for_hashing(const fs::path& path) {
    auto file = core::open_regular_file(path, {"读取 OCR 依赖", "reading an OCR asset"});
    if (!file) return stream_read_failure();
    // fdopen takes over the descriptor only when it succeeds, so file keeps ownership until the
    // stream exists; otherwise a failure here would leak it or close it twice.
    FilePtr in(::fdopen(file->fd.get(), "rb"));
    if (!in) return stream_read_failure();
    file->fd.release(); // the stream closes it now
    return in;
}

// Reads at most `limit` bytes, hashing them.
core::Result<std::pair<std::uint64_t, std::string>> hash_stream(std::FILE* in, std::uint64_t limit,
                                                                const core::CancelToken& token) {
    // Gives back the number of bytes read along with their digest, so the caller can tell a short
    // or overlong file from one with wrong content.
    Sha256 hasher;
    std::vector<unsigned char> buffer(kReadChunk);
    std::uint64_t total = 0;
    while (total < limit) {
        BRIVANTA_TRY_VOID(token.check());
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadChunk, limit - total));
        const std::size_t got = std::fread(buffer.data(), 1, want, in);
        // A short read is not taken as the end; only zero bytes is, and ferror then separates a
        // read failure from the end of the file.
        if (got == 0) {
            if (std::ferror(in)) return stream_read_failure();
            break;
        }
        hasher.update(buffer.data(), got);
        total += got;
        // Checked again after the read, which may have blocked for a while on slow storage.
        BRIVANTA_TRY_VOID(token.check());
    }
    return std::pair{total, hasher.finish()};
}

// Serialises preparation among the threads of this process; a std::mutex does not hold off another
// process working in the same folder.
std::mutex& preparation_lock() {
    static std::mutex lock;
    return lock;
}

// Takes the preparation lock by trying it and sleeping 10 ms between attempts, so that a
// cancelled waiter leaves promptly.
core::Result<std::unique_lock<std::mutex>> lock_ocr_preparation(const core::CancelToken& token) {
    std::unique_lock lock(preparation_lock(), std::defer_lock);
    while (true) {
        BRIVANTA_TRY_VOID(token.check());
        if (lock.try_lock()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A cancel may arrive between the check in the loop and taking the lock. Returning here
    // destroys the unique_lock and so frees the mutex.
    BRIVANTA_TRY_VOID(token.check());
    return lock;
}

// Copies a verified mirror file into a staging file beside the target, verifying it again while
// copying, and publishes it without replacing anything.
core::Result<void> publish_from_mirror(const fs::path& source, const fs::path& target,
                                       std::uint64_t bytes, const std::string& sha256,
                                       const core::CancelToken& token) {
    // A mirror file of the wrong size or hash fails here, before any folder or staging file is
    // created.
    BRIVANTA_TRY(const FileCheck mirror, verify_existing_file(source, bytes, sha256, token));
    if (mirror == FileCheck::Absent) {
        const std::string path = source.string();
        return core::Error::not_found(
            {"OCR 本地资产镜像缺少文件：" + path + "。请先运行 scripts/install-deps.sh",
             "The local OCR asset mirror lacks " + path + ". Run scripts/install-deps.sh first"});
    }
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        return core::Error::from_errno(ec.value(),
                                       {"创建 OCR 资产目录", "creating the OCR asset folder"});

    // The source is opened anew after its check, so the bytes copied are hashed once more; the
    // first check alone would say nothing about a file changed in between.
    BRIVANTA_TRY(FilePtr in, open_for_hashing(source));
    BRIVANTA_TRY(StagingFile staging, create_staging_file(target, token));
    BRIVANTA_TRY_VOID(copy_verified(in.get(), staging, bytes, sha256, token));
    return publish_staging_file(staging, target, bytes, sha256, token);
}

struct PlannedFile {
    fs::path target;
    // Relative to the asset mirror folder, which prepare_ocr_assets puts in front; target is
    // already a full path.
    std::string mirror_path;
    std::uint64_t bytes;
    std::string sha256;
};

struct PlannedProfile {
    Manifest manifest;
    OcrAssetPlan plan;
    // The order matters: a detection-only preparation takes a prefix of this list.
    std::vector<PlannedFile> files; // runtime files first, then detection, cls, rec, dictionary
};

core::Result<PlannedProfile> plan_ocr_assets(OcrProfile profile, const AssetLocations& locations,
                                             const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(token.check());
    BRIVANTA_TRY(Manifest manifest, load_ocr_manifest(profile));
    // Small needs Tiny's manifest as well, because files common to both are placed in Tiny's
    // folder.
    std::optional<Manifest> tiny;
    if (profile == OcrProfile::Small) {
        BRIVANTA_TRY(Manifest baseline, load_ocr_manifest(OcrProfile::Tiny));
        tiny = std::move(baseline);
    }
    BRIVANTA_TRY(OcrAssetPlan plan,
                 resolve_ocr_asset_paths(profile, manifest, tiny, locations.ocr_root));
    PlannedProfile planned{manifest, plan, {}};
    // The runtime files all go beside the main library, whose folder resolve_ocr_asset_paths has
    // already settled.
    const fs::path runtime_folder = plan.runtime_library.parent_path();
    for (const auto& file : manifest.runtime.files) {
        planned.files.push_back(
            {runtime_folder / file.name, file.mirror_path, file.bytes, file.sha256});
    }
    const auto& m = manifest.models;
    const std::pair<const fs::path*, const ManifestAsset*> models[] = {
        {&plan.detection, &m.detection},
        {&plan.classification, &m.classification},
        {&plan.recognition, &m.recognition},
        {&plan.dictionary, &m.dictionary}};
    for (const auto& [path, asset] : models) {
        planned.files.push_back({*path, asset->mirror_path, asset->bytes, asset->sha256});
    }
    BRIVANTA_TRY_VOID(token.check());
    return planned;
}

// Where the stamps of verified assets are kept: beside the OCR folder, since nothing but the
// assets themselves lives inside it.
fs::path stamps_record(const AssetLocations& locations) {
    return locations.ocr_root.parent_path() / "ocr-verified-assets";
}

// The checks of the first `count` planned files, each file's own answer. A file whose stamp the
// record vouches for counts as verified without hashing; every other present file is hashed, and
// its stamp remembered when it verifies. Verifying only reads and hashes, so the files are
// verified side by side (the runtime library alone is most of the bytes); callers then act on
// the answers in order, as a one-by-one loop would.
std::vector<core::Result<FileCheck>> verify_planned_files(const std::vector<PlannedFile>& files,
                                                          std::size_t count,
                                                          VerifiedStamps& stamps,
                                                          const core::CancelToken& token) {
    // Taken before any stamp is read, so the time handed to remember precedes every check of this
    // run.
    const auto started = std::chrono::system_clock::now();
    // One slot per file: each task writes only its own index, so the slots need no lock.
    std::vector<std::optional<AssetStamp>> before(count);
    // The inner result is the file's own answer and the outer one says whether the task ran.
    // Wrapping a failed check as a successful task keeps one bad file from hiding the answers for
    // the others.
    auto checks = core::run_tasks_in_order<core::Result<FileCheck>>(
        "brivanta-ocr-verify", count, kVerifyThreads,
        [&](std::size_t i) -> core::Result<core::Result<FileCheck>> {
            const PlannedFile& file = files[i];
            if (stamps.vouches_for(file.target, file.sha256))
                return core::Result<core::Result<FileCheck>>(std::in_place, FileCheck::Verified);
            // Read before hashing, so that a file changed during the hash does not have its newer
            // state remembered as verified.
            before[i] = read_asset_stamp(file.target, file.sha256);
            return core::Result<core::Result<FileCheck>>(
                std::in_place, verify_existing_file(file.target, file.bytes, file.sha256, token));
        });
    for (std::size_t i = 0; i < count; ++i) {
        const auto& check = (*checks)[i];
        // Files the record vouched for have no stamp in before, so they are not remembered again.
        // This loop runs after the tasks are done, so the record is changed by one thread only.
        if (before[i] && check && *check == FileCheck::Verified)
            stamps.remember(files[i].target, *before[i], started);
    }
    return std::move(*checks); // the tasks themselves never fail
}

OcrPreparedAssets prepared_from(const PlannedProfile& planned, OcrProfile profile) {
    return {planned.plan.runtime_library,
            planned.plan.detection,
            planned.plan.classification,
            planned.plan.recognition,
            planned.plan.dictionary,
            profile,
            planned.manifest};
}

// An environment variable that is set but empty counts as unset, so the choice of mirror falls
// through to the next one.
std::optional<std::string> non_empty(const std::optional<std::string>& value) {
    if (!value || value->empty()) return std::nullopt;
    return value;
}

} // namespace

core::Result<AssetLocations> default_asset_locations(const core::Environment& environment) {
    BRIVANTA_TRY(fs::path data, core::ensure_data_directory(core::data_directory_inputs(environment)));
    std::error_code ec;
    // Made absolute because resolve_ocr_asset_paths refuses a relative root.
    fs::path root = fs::absolute(data, ec) / "ocr";
    if (ec) return core::Error::from_errno(ec.value(), {"OCR 数据目录", "OCR data folder"});
    fs::path mirror;
    // The explicit folder wins, then the XDG cache folder, then .cache under HOME. Only the mirror
    // depends on this choice, not the folder the assets are installed in.
    if (auto explicit_dir = non_empty(environment.ocr_asset_dir)) {
        mirror = *explicit_dir;
    } else if (auto cache = non_empty(environment.xdg_cache_home)) {
        mirror = fs::path(*cache) / "lumetra-deps";
    } else if (auto home = non_empty(environment.home)) {
        mirror = fs::path(*home) / ".cache" / "lumetra-deps";
    } else {
        return core::Error::not_found({"找不到 OCR 本地资产镜像：HOME 未设置",
                                       "Cannot find the local OCR asset mirror: HOME is not set"});
    }
    return AssetLocations{root.lexically_normal(), fs::absolute(mirror, ec).lexically_normal()};
}

core::Result<FileCheck> verify_existing_file(const fs::path& path, std::uint64_t bytes,
                                             const std::string& sha256,
                                             const core::CancelToken& token) {
    std::error_code ec;
    // The path itself is examined, without following a link, so a symbolic link is refused as the
    // wrong type even if it leads to a correct file.
    const auto status = fs::symlink_status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        return core::Error::from_errno(ec.value(), {"检查 OCR 依赖", "checking an OCR asset"});
    }
    // A missing file is an answer and not an error, which lets callers decide whether to fetch it.
    if (!fs::exists(status)) return FileCheck::Absent;
    const std::string shown = path.string();
    // The size comparison is cheap and rejects most wrong files before any hashing. ec is read
    // last because file_size sets it.
    if (!fs::is_regular_file(status) || fs::file_size(path, ec) != bytes || ec) {
        return ocr_error(ErrorKind::bad_input, "OCR 已有依赖大小或类型不符，未覆盖：" + shown);
    }
    // The next read asks for bytes + 1, which would wrap to 0 here and read nothing.
    if (bytes == UINT64_MAX) return ocr_error(ErrorKind::budget, "OCR 校验大小溢出");
    BRIVANTA_TRY(FilePtr in, open_for_hashing(path));
    // One byte more than expected is allowed so that a file which grew after the size check is
    // noticed: for 100 bytes the limit is 101, and a total of 101 fails the comparison.
    BRIVANTA_TRY(const auto read, hash_stream(in.get(), bytes + 1, token));
    if (read.first != bytes || !digest_matches(read.second, sha256)) {
        return ocr_error(ErrorKind::bad_input, "OCR 已有依赖 SHA256 不符，未覆盖：" + shown);
    }
    return FileCheck::Verified;
}

core::Result<OcrAssetPlan> resolve_ocr_asset_paths(OcrProfile profile, const Manifest& manifest,
                                                   const std::optional<Manifest>& tiny,
                                                   const fs::path& root) {
    if (!root.is_absolute()) return ocr_error(ErrorKind::internal, "OCR 缓存探测必须使用绝对路径");
    // Guards against a manifest loaded for another profile, whose paths would otherwise be mixed
    // into this plan.
    if (manifest.models.profile != expected_models_profile(profile)) {
        return ocr_error(ErrorKind::bad_input, "OCR 清单与显式 profile 不匹配");
    }
    OcrAssetPlan plan;
    const auto& m = manifest.models;
    if (profile == OcrProfile::Tiny) {
        // A model file sits at root / cache revision / models directory / name, so another
        // revision gets its own folder.
        plan.revision_folder = root / manifest.cache_revision;
        const fs::path models = plan.revision_folder / m.directory;
        plan.detection = models / m.detection.name;
        plan.classification = models / m.classification.name;
        plan.recognition = models / m.recognition.name;
        plan.dictionary = models / m.dictionary.name;
    } else {
        // Has to run before tiny is dereferenced below, since the caller may pass none.
        BRIVANTA_TRY_VOID(check_small_manifest(manifest, tiny));
        // For Small the revision folder is Tiny's, so the runtime is shared with Tiny; only models
        // that differ go under Small's own revision.
        plan.revision_folder = root / tiny->cache_revision;
        const fs::path tiny_models = plan.revision_folder / tiny->models.directory;
        const fs::path small_models = root / manifest.cache_revision / m.directory;
        // Files identical to Tiny's are shared from Tiny's folder rather than stored twice.
        const auto place = [&](const ManifestAsset& mine, const ManifestAsset& theirs) {
            // A shared file takes Tiny's name as well as its folder, so that both profiles arrive
            // at the same path even if their manifests name it differently.
            return same_asset_identity(mine, theirs) ? tiny_models / theirs.name
                                                     : small_models / mine.name;
        };
        plan.detection = place(m.detection, tiny->models.detection);
        plan.classification = place(m.classification, tiny->models.classification);
        plan.recognition = place(m.recognition, tiny->models.recognition);
        plan.dictionary = place(m.dictionary, tiny->models.dictionary);
    }
    plan.runtime_library =
        plan.revision_folder / manifest.runtime.directory / manifest.runtime.library;
    return plan;
}

core::Result<OcrPreparedAssets> prepare_ocr_assets(OcrProfile profile,
                                                   const AssetLocations& locations,
                                                   const core::CancelToken& token,
                                                   bool detection_only) {
    // Held until the function returns, so planning, checking and publishing by two threads cannot
    // interleave.
    BRIVANTA_TRY(auto lock, lock_ocr_preparation(token));
    BRIVANTA_TRY(PlannedProfile planned, plan_ocr_assets(profile, locations, token));
    const std::size_t runtime_files = planned.manifest.runtime.files.size();
    // Runtime files, then detection; the recognition set adds classification, recognition and
    // dictionary.
    const std::size_t count = detection_only ? runtime_files + 1 : planned.files.size();
    VerifiedStamps stamps = VerifiedStamps::load(stamps_record(locations));
    auto checks = verify_planned_files(planned.files, count, stamps, token);
    // A record that cannot be written only costs the next start its hashing.
    if (stamps.changed()) (void)stamps.save(stamps_record(locations));
    // Answers are acted on in planned order, so the first failed check ends the call, and files
    // published before it stay in place. The stamps were saved above, so hashing already done is
    // kept even if a copy fails.
    for (std::size_t i = 0; i < count; ++i) {
        const auto& file = planned.files[i];
        BRIVANTA_TRY(const FileCheck present, std::move(checks[i]));
        if (present == FileCheck::Absent) {
            // A file copied here is not given a stamp by this call, because the record was saved
            // before the loop.
            BRIVANTA_TRY_VOID(publish_from_mirror(locations.asset_mirror / file.mirror_path,
                                                  file.target, file.bytes, file.sha256, token));
        }
    }
    BRIVANTA_TRY_VOID(token.check());
    return prepared_from(planned, profile);
}

core::Result<std::optional<OcrPreparedAssets>>
check_ocr_assets_ready(OcrProfile profile, const AssetLocations& locations,
                       const core::CancelToken& token) {
    // Takes the same lock as preparation, so the answer does not describe a set of files that
    // another thread is halfway through placing.
    BRIVANTA_TRY(auto lock, lock_ocr_preparation(token));
    BRIVANTA_TRY(PlannedProfile planned, plan_ocr_assets(profile, locations, token));
    // The readiness check creates nothing, so it reads the stamps but does not add to them.
    VerifiedStamps stamps = VerifiedStamps::load(stamps_record(locations));
    for (auto& verified :
         verify_planned_files(planned.files, planned.files.size(), stamps, token)) {
        BRIVANTA_TRY(const FileCheck check, std::move(verified));
        // An absent file means not ready and gives an empty value, whereas a wrong or unreadable
        // one is returned as an error. Whichever comes first in planned order decides.
        if (check == FileCheck::Absent) return std::optional<OcrPreparedAssets>();
    }
    BRIVANTA_TRY_VOID(token.check());
    return std::optional<OcrPreparedAssets>(prepared_from(planned, profile));
}

} // namespace brivanta::ocr::ppocr
