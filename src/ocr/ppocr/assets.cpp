#include "ocr/ppocr/assets.hpp"

#include <openssl/evp.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/data_directory.hpp"
#include "ocr/ocr_error.hpp"

namespace brivanta::ocr::ppocr {

namespace {

using core::ErrorKind;
namespace fs = std::filesystem;

constexpr std::size_t kReadChunk = 64 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct DigestDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string hex(const unsigned char* bytes, unsigned length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

bool digest_equal(const std::string& lower_hex, const std::string& expected) {
    if (lower_hex.size() != expected.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (lower_hex[i] != std::tolower(static_cast<unsigned char>(expected[i]))) return false;
    }
    return true;
}

// A running SHA-256 over the bytes that pass through it.
class Sha256 {
public:
    Sha256() : context_(EVP_MD_CTX_new()) {
        EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr);
    }
    void update(const void* data, std::size_t size) {
        EVP_DigestUpdate(context_.get(), data, size);
    }
    std::string finish() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        EVP_DigestFinal_ex(context_.get(), digest, &length);
        return hex(digest, length);
    }

private:
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> context_;
};

core::Error read_failure() {
    return ocr_error(ErrorKind::io, "OCR 依赖数据流读取失败；网络地址和代理凭据未记录");
}

// Reads at most `limit` bytes, hashing them and optionally copying them to `copy_to`.
core::Result<std::pair<std::uint64_t, std::string>>
hash_stream(std::FILE* in, std::uint64_t limit, std::FILE* copy_to, const OcrCancelToken& token) {
    Sha256 hasher;
    std::vector<unsigned char> buffer(kReadChunk);
    std::uint64_t total = 0;
    while (total < limit) {
        BRIVANTA_TRY_VOID(token.check());
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadChunk, limit - total));
        const std::size_t got = std::fread(buffer.data(), 1, want, in);
        if (got == 0) {
            if (std::ferror(in)) return read_failure();
            break;
        }
        hasher.update(buffer.data(), got);
        if (copy_to && std::fwrite(buffer.data(), 1, got, copy_to) != got) {
            return ocr_error(ErrorKind::io, "OCR 暂存文件写入失败");
        }
        total += got;
        BRIVANTA_TRY_VOID(token.check());
    }
    return std::pair{total, hasher.finish()};
}

std::mutex& preparation_lock() {
    static std::mutex lock;
    return lock;
}

// Takes the preparation lock by trying it and sleeping 10 ms between attempts, so that a
// cancelled waiter leaves promptly.
core::Result<std::unique_lock<std::mutex>> lock_ocr_preparation(const OcrCancelToken& token) {
    std::unique_lock lock(preparation_lock(), std::defer_lock);
    while (true) {
        BRIVANTA_TRY_VOID(token.check());
        if (lock.try_lock()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    BRIVANTA_TRY_VOID(token.check());
    return lock;
}

fs::path staging_path_beside(const fs::path& target) {
    static std::atomic<std::uint64_t> counter{0};
    return target.parent_path() / (".ocr-" + std::to_string(::getpid()) + "-" +
                                   std::to_string(counter.fetch_add(1)) + ".part");
}

// Copies a verified mirror file into a staging file beside the target and publishes it without
// replacing: a hard link fails when the target exists, so another process's file is never
// overwritten; that file is then verified instead.
core::Result<void> publish_from_mirror(const fs::path& source, const fs::path& target,
                                       std::uint64_t bytes, const std::string& sha256,
                                       const OcrCancelToken& token) {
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

    const fs::path staging = staging_path_beside(target);
    struct StagingCleanup {
        fs::path path;
        ~StagingCleanup() {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    } cleanup{staging};
    {
        FilePtr in(std::fopen(source.c_str(), "rb"));
        if (!in) return read_failure();
        // "x" opens exclusively: a leftover or planted staging name is never reused.
        FilePtr out(std::fopen(staging.c_str(), "wbx"));
        if (!out) return ocr_error(ErrorKind::io, "OCR 暂存文件已关闭");
        BRIVANTA_TRY(const auto copied, hash_stream(in.get(), bytes + 1, out.get(), token));
        if (copied.first != bytes || !digest_equal(copied.second, sha256)) {
            return ocr_error(ErrorKind::bad_input, "OCR 下载或解压文件的大小/SHA256 校验失败");
        }
        if (std::fflush(out.get()) != 0) return ocr_error(ErrorKind::io, "OCR 暂存文件写入失败");
    }
    BRIVANTA_TRY_VOID(token.check());
    fs::create_hard_link(staging, target, ec);
    if (ec && ec != std::errc::file_exists) {
        return core::Error::from_errno(ec.value(), {"发布 OCR 资产", "publishing an OCR asset"});
    }
    BRIVANTA_TRY(const FileCheck published, verify_existing_file(target, bytes, sha256, token));
    if (published != FileCheck::Verified) return ocr_error(ErrorKind::io, "OCR 资产发布后缺失");
    return core::ok();
}

core::Result<fs::path> ensure_file(const fs::path& target, const fs::path& mirror_file,
                                   std::uint64_t bytes, const std::string& sha256,
                                   const OcrCancelToken& token) {
    BRIVANTA_TRY(const FileCheck present, verify_existing_file(target, bytes, sha256, token));
    if (present == FileCheck::Absent)
        BRIVANTA_TRY_VOID(publish_from_mirror(mirror_file, target, bytes, sha256, token));
    return target;
}

struct PlannedFile {
    fs::path target;
    std::string mirror_path;
    std::uint64_t bytes;
    std::string sha256;
};

struct PlannedProfile {
    Manifest manifest;
    OcrAssetPlan plan;
    std::vector<PlannedFile> files; // runtime files first, then detection, cls, rec, dictionary
};

core::Result<PlannedProfile> plan_ocr_assets(OcrProfile profile, const AssetLocations& locations,
                                             const OcrCancelToken& token) {
    BRIVANTA_TRY_VOID(token.check());
    BRIVANTA_TRY(Manifest manifest, load_ocr_manifest(profile));
    std::optional<Manifest> tiny;
    if (profile == OcrProfile::Small) {
        BRIVANTA_TRY(Manifest baseline, load_ocr_manifest(OcrProfile::Tiny));
        tiny = std::move(baseline);
    }
    BRIVANTA_TRY(OcrAssetPlan plan,
                 resolve_ocr_asset_paths(profile, manifest, tiny, locations.ocr_root));
    PlannedProfile planned{manifest, plan, {}};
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

OcrPreparedAssets prepared_from(const PlannedProfile& planned, OcrProfile profile) {
    return {planned.plan.runtime_library,
            planned.plan.detection,
            planned.plan.classification,
            planned.plan.recognition,
            planned.plan.dictionary,
            profile,
            planned.manifest};
}

std::optional<std::string> environment_value(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

} // namespace

core::Result<AssetLocations> default_asset_locations() {
    BRIVANTA_TRY(fs::path data, core::ensure_data_directory());
    std::error_code ec;
    fs::path root = fs::absolute(data, ec) / "ocr";
    if (ec) return core::Error::from_errno(ec.value(), {"OCR 数据目录", "OCR data folder"});
    fs::path mirror;
    if (auto explicit_dir = environment_value("BRIVANTA_OCR_ASSET_DIR")) {
        mirror = *explicit_dir;
    } else if (auto cache = environment_value("XDG_CACHE_HOME")) {
        mirror = fs::path(*cache) / "lumetra-deps";
    } else if (auto home = environment_value("HOME")) {
        mirror = fs::path(*home) / ".cache" / "lumetra-deps";
    } else {
        return core::Error::not_found({"找不到 OCR 本地资产镜像：HOME 未设置",
                                       "Cannot find the local OCR asset mirror: HOME is not set"});
    }
    return AssetLocations{root.lexically_normal(), fs::absolute(mirror, ec).lexically_normal()};
}

core::Result<FileCheck> verify_existing_file(const fs::path& path, std::uint64_t bytes,
                                             const std::string& sha256,
                                             const OcrCancelToken& token) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        return core::Error::from_errno(ec.value(), {"检查 OCR 依赖", "checking an OCR asset"});
    }
    if (!fs::exists(status)) return FileCheck::Absent;
    const std::string shown = path.string();
    if (!fs::is_regular_file(status) || fs::file_size(path, ec) != bytes || ec) {
        return ocr_error(ErrorKind::bad_input, "OCR 已有依赖大小或类型不符，未覆盖：" + shown);
    }
    if (bytes == UINT64_MAX) return ocr_error(ErrorKind::budget, "OCR 校验大小溢出");
    FilePtr in(std::fopen(path.c_str(), "rb"));
    if (!in) return read_failure();
    BRIVANTA_TRY(const auto read, hash_stream(in.get(), bytes + 1, nullptr, token));
    if (read.first != bytes || !digest_equal(read.second, sha256)) {
        return ocr_error(ErrorKind::bad_input, "OCR 已有依赖 SHA256 不符，未覆盖：" + shown);
    }
    return FileCheck::Verified;
}

core::Result<OcrAssetPlan> resolve_ocr_asset_paths(OcrProfile profile, const Manifest& manifest,
                                                   const std::optional<Manifest>& tiny,
                                                   const fs::path& root) {
    if (!root.is_absolute()) return ocr_error(ErrorKind::internal, "OCR 缓存探测必须使用绝对路径");
    if (manifest.models.profile != expected_models_profile(profile)) {
        return ocr_error(ErrorKind::bad_input, "OCR 清单与显式 profile 不匹配");
    }
    OcrAssetPlan plan;
    const auto& m = manifest.models;
    if (profile == OcrProfile::Tiny) {
        plan.revision_folder = root / manifest.cache_revision;
        const fs::path models = plan.revision_folder / m.directory;
        plan.detection = models / m.detection.name;
        plan.classification = models / m.classification.name;
        plan.recognition = models / m.recognition.name;
        plan.dictionary = models / m.dictionary.name;
    } else {
        BRIVANTA_TRY_VOID(check_small_manifest(manifest, tiny));
        plan.revision_folder = root / tiny->cache_revision;
        const fs::path tiny_models = plan.revision_folder / tiny->models.directory;
        const fs::path small_models = root / manifest.cache_revision / m.directory;
        // Files identical to Tiny's are shared from Tiny's folder rather than stored twice.
        const auto place = [&](const ManifestAsset& mine, const ManifestAsset& theirs) {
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
                                                   const OcrCancelToken& token,
                                                   bool detection_only) {
    BRIVANTA_TRY(auto lock, lock_ocr_preparation(token));
    BRIVANTA_TRY(PlannedProfile planned, plan_ocr_assets(profile, locations, token));
    const std::size_t runtime_files = planned.manifest.runtime.files.size();
    // Runtime files, then detection; the recognition set adds classification, recognition and
    // dictionary.
    const std::size_t count = detection_only ? runtime_files + 1 : planned.files.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto& file = planned.files[i];
        auto ensured = ensure_file(file.target, locations.asset_mirror / file.mirror_path,
                                   file.bytes, file.sha256, token);
        if (!ensured) return std::unexpected(std::move(ensured).error());
    }
    BRIVANTA_TRY_VOID(token.check());
    return prepared_from(planned, profile);
}

core::Result<std::optional<OcrPreparedAssets>>
check_ocr_assets_ready(OcrProfile profile, const AssetLocations& locations,
                       const OcrCancelToken& token) {
    BRIVANTA_TRY(auto lock, lock_ocr_preparation(token));
    BRIVANTA_TRY(PlannedProfile planned, plan_ocr_assets(profile, locations, token));
    for (const auto& file : planned.files) {
        BRIVANTA_TRY(const FileCheck check,
                     verify_existing_file(file.target, file.bytes, file.sha256, token));
        if (check == FileCheck::Absent) return std::optional<OcrPreparedAssets>();
    }
    BRIVANTA_TRY_VOID(token.check());
    return std::optional<OcrPreparedAssets>(prepared_from(planned, profile));
}

} // namespace brivanta::ocr::ppocr
