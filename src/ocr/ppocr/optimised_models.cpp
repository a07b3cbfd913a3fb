/*
 * Keeps a model's optimised graph on disk between starts and creates sessions from it when it can.
 * The file name is both index and checksum: a prefix made from the model, runtime and processor
 * selects candidates, and the digest after it must match the file's bytes before the file is used.
 * When no saved file verifies and loads, the session is created from the original model while the
 * runtime writes its optimised form to a staging file, which is then hashed and published under a
 * name the next search recognises.
 */
#include "ocr/ppocr/optimised_models.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "ocr/ppocr/assets.hpp"
#include "ocr/ppocr/staging_file.hpp"

namespace brivanta::ocr::ppocr {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".onnx";
constexpr std::size_t kDigestLength = 64;
// Enough of the key's digest to tell runtimes, models and processors apart.
constexpr std::size_t kKeyLength = 16;

// The optimiser lays convolutions out in blocks of the processor's vector width.
std::string_view processor_vector_width() {
    __builtin_cpu_init();
    // Widest first: a processor with AVX-512 also reports AVX2 and AVX, so the reverse order would
    // give them all one key.
    if (__builtin_cpu_supports("avx512f")) return "avx512f";
    if (__builtin_cpu_supports("avx2")) return "avx2";
    if (__builtin_cpu_supports("avx")) return "avx";
    return "sse";
}

bool is_lower_hex(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        // The cast matters because `isdigit` is undefined for negative `char` values. Capital hex
        // digits are refused.
        return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
    });
}

// The digest a saved file's name carries, when the name is one of the place's.
std::optional<std::string> digest_in_name(const OptimisedModelPlace& place, std::string_view name) {
    if (!name.starts_with(place.prefix) || !name.ends_with(kSuffix)) return std::nullopt;
    // Prefix and suffix can't overlap in the name: prefixes from `optimised_model_place` end in
    // "-", which ".onnx" doesn't contain.
    name.remove_prefix(place.prefix.size());
    name.remove_suffix(kSuffix.size());
    if (name.size() != kDigestLength || !is_lower_hex(name)) return std::nullopt;
    return std::string(name);
}

// Moves what the runtime wrote into place under its digest, never replacing a file.
core::Result<void> publish_optimised_model(StagingFile& staging, const OptimisedModelPlace& place,
                                           const core::CancelToken& token) {
    BRIVANTA_TRY(const auto hashed, hash_regular_file(staging.path(), token));
    const auto& [bytes, digest] = hashed;
    const fs::path target = place.folder / (place.prefix + digest + std::string(kSuffix));
    return publish_staging_file(staging, target, bytes, digest, token);
}

} // namespace

OptimisedModelPlace optimised_model_place(const fs::path& folder, const fs::path& model_name,
                                          std::string_view model_sha256,
                                          std::string_view runtime_version) {
    Sha256 key;
    for (const std::string_view part :
         {model_sha256, std::string_view("\n"), runtime_version, std::string_view("\n"),
          processor_vector_width()}) {
        // The newlines keep the parts apart, so characters can't move from one to the next and
        // give the same key.
        key.update(part.data(), part.size());
    }
    // For "det.onnx" this gives "det-", 16 characters of the key and "-"; the file's own digest
    // follows.
    return {folder, model_name.stem().string() + "-" + key.finish().substr(0, kKeyLength) + "-"};
}

std::optional<fs::path> find_optimised_model(const OptimisedModelPlace& place,
                                             const core::CancelToken& token) {
    std::error_code ec;
    // A folder that can't be opened sets `ec`, so the loop is skipped and nothing is found.
    for (fs::directory_iterator it(place.folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto digest = digest_in_name(place, it->path().filename().string());
        if (!digest) continue;
        const auto size = fs::file_size(it->path(), ec);
        if (ec) return std::nullopt;
        // A file that does not verify is never used, and left alone.
        const auto check = verify_existing_file(it->path(), size, *digest, token);
        if (check && *check == FileCheck::Verified) return it->path();
    }
    return std::nullopt;
}

core::Result<OcrSession> create_session_keeping_optimised(const fs::path& model_path,
                                                          const OptimisedModelPlace& place,
                                                          int threads,
                                                          const core::CancelToken& token) {
    if (const auto saved = find_optimised_model(place, token)) {
        if (auto session = create_ocr_session(*saved, threads)) return session;
    }
    // The search reports a cancelled check only as no file found, so cancellation is tested here
    // before the costly optimisation.
    BRIVANTA_TRY_VOID(token.check());
    std::error_code ec;
    fs::create_directories(place.folder, ec);
    auto staging = create_staging_file(place.folder / (place.prefix + std::string(kSuffix)), token);
    // Without a folder or staging file the session is still created, just not saved.
    if (ec || !staging) return create_ocr_session(model_path, threads);
    const fs::path written = staging->path();
    BRIVANTA_TRY(OcrSession session, create_ocr_session(model_path, threads, &written));
    (void)publish_optimised_model(*staging, place, token);
    return session;
}

} // namespace brivanta::ocr::ppocr
