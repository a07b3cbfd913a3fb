/*
 * Brings a file of known size and SHA-256 to its final path by way of a temporary one. A staging
 * file is created for the target, filled through a writer that counts and hashes each chunk,
 * checked when the data ends, and only then published. Publishing does not hash the staging file
 * itself, so the writer's finish, or the copy that calls it, must have succeeded before. The
 * cancel token is consulted between the steps, so a cancelled transfer ends with an error.
 */
#include "ocr/ppocr/staging_file.hpp"

#include <vector>

#include "ocr/ocr_error.hpp"
#include "ocr/ppocr/assets.hpp"
#include "platform/crypto_library.hpp"

namespace brivanta::ocr::ppocr {

namespace {

using core::ErrorKind;
namespace fs = std::filesystem;

constexpr std::size_t kChunk = 64 * 1024;
constexpr int kStagingTries = 16;

core::Error staging_closed() { return ocr_error(ErrorKind::internal, "OCR 暂存文件已关闭"); }

} // namespace

Sha256::Sha256() : context_(platform::crypto().EVP_MD_CTX_new()) {
    platform::crypto().EVP_DigestInit_ex(context_.get(), platform::crypto().EVP_sha256(), nullptr);
}

// Frees through the same library table that allocated the context.
void Sha256::Deleter::operator()(evp_md_ctx_st* context) const { platform::crypto().EVP_MD_CTX_free(context); }

void Sha256::update(const void* data, std::size_t size) {
    platform::crypto().EVP_DigestUpdate(context_.get(), data, size);
}

// Each byte becomes two digits, high half first, so 0xAF gives "af" and a SHA-256 digest 64
// characters. This finalises the context, so nothing may be added afterwards.
std::string Sha256::finish() {
    static constexpr char kDigits[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    platform::crypto().EVP_DigestFinal_ex(context_.get(), digest, &length);
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 15];
    }
    return text;
}

// Only `expected` is folded to lower case; the first argument must already be. The cast matters
// because std::tolower is undefined for negative char values.
bool digest_matches(std::string_view lower_hex, std::string_view expected) {
    if (lower_hex.size() != expected.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (lower_hex[i] != std::tolower(static_cast<unsigned char>(expected[i]))) return false;
    }
    return true;
}

// Takes no arguments, so no detail of the source can reach the message.
core::Error stream_read_failure() {
    return ocr_error(ErrorKind::io, "OCR 依赖数据流读取失败；网络地址和代理凭据未记录");
}

core::Result<StagingFile> create_staging_file(const fs::path& final_path,
                                              const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(token.check());
    auto staging = core::create_save_temp_file(
        final_path, {.prefix = ".ocr-",
                     .suffix = ".part",
                     .attempts = kStagingTries,
                     .what = {"创建 OCR 暂存文件", "creating an OCR staging file"}});
    // Busy here means that the attempts ran out on names already taken. It is turned into an io
    // error; other errors pass through unchanged.
    if (!staging && staging.error().kind() == ErrorKind::busy) {
        return ocr_error(ErrorKind::io, "OCR 暂存文件名连续冲突");
    }
    if (!staging) return std::unexpected(std::move(staging).error());
    BRIVANTA_TRY_VOID(token.check());
    return std::move(*staging);
}

core::Result<void> publish_staging_file(StagingFile& staging, const fs::path& final_path,
                                        std::uint64_t bytes, const std::string& sha256,
                                        const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(token.check());
    if (staging.descriptor() < 0) return staging_closed();
    // From here the caller's staging object is given up, even if a later step fails, so another
    // attempt needs a new file.
    StagingFile taken = std::move(staging);
    // Syncing before the move keeps the final name from appearing ahead of the data on disk.
    BRIVANTA_TRY_VOID(taken.sync());
    BRIVANTA_TRY_VOID(token.check());
    // Never replacing: a file already there is checked instead, and the staging name goes with
    // `taken` whatever happens.
    auto moved = core::move_temp_into_place(std::move(taken), final_path,
                                            core::ReplaceExisting::Forbid, token);
    if (moved && *moved) return core::ok();
    if (moved) return token.check(); // not moved: the token had fired
    // The move failed, perhaps because another run published the same file first. A present file
    // with the right size and digest counts as success; otherwise the error of the move is
    // returned, not that of the check.
    BRIVANTA_TRY(const FileCheck present, verify_existing_file(final_path, bytes, sha256, token));
    if (present == FileCheck::Verified) return core::ok();
    return std::move(moved).error();
}

VerifiedWriter::VerifiedWriter(StagingFile& staging, std::uint64_t bytes, std::string sha256,
                               const core::CancelToken& token)
    : staging_(staging), bytes_(bytes), sha256_(std::move(sha256)), token_(token) {}

core::Result<void> VerifiedWriter::add(std::span<const char> chunk) {
    BRIVANTA_TRY_VOID(token_.check());
    if (staging_.descriptor() < 0) return staging_closed();
    std::uint64_t total = 0;
    // A wrapped sum would look small and slip past the size limit below, so overflow is caught
    // first.
    if (__builtin_add_overflow(count_, chunk.size(), &total)) {
        return ocr_error(ErrorKind::budget, "OCR 下载大小溢出");
    }
    // Refused before writing: with 100 bytes expected and 90 counted, a chunk of 20 is rejected
    // whole.
    if (total > bytes_) return ocr_error(ErrorKind::budget, "OCR 依赖超出固定下载大小");
    if (!staging_.write_all({reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size()})) {
        return ocr_error(ErrorKind::io, "OCR 依赖暂存写入失败");
    }
    BRIVANTA_TRY_VOID(token_.check());
    // Hash and count advance only after the write succeeded, so they never cover bytes that failed
    // to reach the file.
    hasher_.update(chunk.data(), chunk.size());
    count_ = total;
    return token_.check();
}

// Too much data is already refused while adding, so the count test here catches input that ended
// early. The hash is finalised even when the token has fired, so this can be called only once.
core::Result<void> VerifiedWriter::finish() {
    const std::string digest = hasher_.finish();
    BRIVANTA_TRY_VOID(token_.check());
    if (count_ != bytes_ || !digest_matches(digest, sha256_)) {
        return ocr_error(ErrorKind::bad_input, "OCR 下载或解压文件的大小/SHA256 校验失败");
    }
    return core::ok();
}

core::Result<void> copy_verified(std::FILE* reader, StagingFile& staging, std::uint64_t bytes,
                                 const std::string& sha256, const core::CancelToken& token) {
    if (staging.descriptor() < 0) return staging_closed();
    VerifiedWriter writer(staging, bytes, sha256, token);
    std::vector<char> buffer(kChunk);
    while (true) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), reader);
        BRIVANTA_TRY_VOID(token.check());
        // Zero bytes mean either the end or a failure, and only ferror tells them apart. A short
        // but non-zero read is passed on with its real length. The reader stays open for the
        // caller to close.
        if (got == 0) {
            if (std::ferror(reader)) return stream_read_failure();
            return writer.finish();
        }
        BRIVANTA_TRY_VOID(writer.add({buffer.data(), got}));
    }
}

} // namespace brivanta::ocr::ppocr
