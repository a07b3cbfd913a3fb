/*
 * Encrypts small values for the current user with AES-256-GCM under a random key kept in a file in
 * the data directory. Protecting creates the key on first use; unprotecting just reads it, since a
 * new key could not open older values. A sealed value is the nonce, the ciphertext and the tag in
 * one buffer. The caller's associated data is authenticated but not stored, so the same data must
 * be given again to open the value.
 */
#include "platform/user_secret.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include <fmt/format.h>

#include "core/data_directory.hpp"
#include "core/file_io/atomic_write.hpp"
#include "core/file_io/bounded_read.hpp"
#include "platform/crypto_library.hpp"

namespace brivanta::platform {
namespace {

using core::Error;

constexpr const char* kKeyFileName = "user-secret.key";
// These sizes fix both the key file and the sealed layout; changing one makes existing keys or
// values unreadable. AES-256 takes a 32-byte key, and 12 bytes is the GCM nonce length the library
// assumes when no other is set.
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;

using Key = std::array<std::uint8_t, kKeyBytes>;

// Frees through the loaded library's table, so contexts are created after load_crypto has
// succeeded.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { crypto().EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

Error key_error(std::string_view zh, std::string_view en) {
    return Error::unavailable({fmt::format("用户密钥文件{}", zh), fmt::format("The user key file {}", en)});
}

Error unsafe_key() {
    return key_error("不安全（权限、所有者或大小不符）", "is unsafe (permissions, owner or size)");
}

// Checks the status that came with the opened file, not the path again, so the file that is
// checked is the one that is read.
Result<Key> read_key(const std::filesystem::path& path) {
    const core::BilingualText reading{"读取用户密钥文件", "Reading the user key file"};
    auto file = core::open_regular_file(path, reading);
    // A link, folder or device in the key's place is as unsafe as a key with the wrong owner.
    if (!file && file.error().kind() == core::ErrorKind::bad_input) return unsafe_key();
    if (!file) return std::unexpected(std::move(file).error());
    // A key that anyone else could have planted or read protects nothing.
    const struct stat& info = file->status;
    // The mask 077 covers all group and other bits: mode 0600 gives 0 and passes, 0640 gives 040
    // and is refused.
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0 ||
        info.st_size != static_cast<off_t>(kKeyBytes)) {
        return unsafe_key();
    }
    const auto bytes = core::read_to_end(*file, {.budget_bytes = kKeyBytes, .what = reading});
    // The size was right a moment ago, but the file may have been shortened since, so the count is
    // checked again.
    if (!bytes || bytes->size() != kKeyBytes)
        return key_error("读取不完整", "could not be read completely");
    Key key{};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

// Creates the key file complete or not at all: written to a private temporary file, then moved
// into place without replacing, which fails when another process or thread created it first
// (that key is then used).
Result<Key> create_key(const std::filesystem::path& path) {
    Key key{};
    if (crypto().RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        return key_error("无法生成随机密钥", "could not get random bytes for a key");
    auto written = core::write_file_atomically(key, path, {.access = core::FileAccess::OwnerOnly});
    struct stat info {};
    // A failed write matters just when no file is there; otherwise another creator may have won,
    // and read_key judges what it left.
    if (!written && ::lstat(path.c_str(), &info) != 0) {
        return std::move(written).error().with_context(
            {"创建用户密钥文件", "Creating the user key file"});
    }
    // Reads the key back instead of returning the one made here, so that all racing creators end
    // up with the key on disk.
    return read_key(path);
}

Result<Key> load_or_create_key(const std::filesystem::path& data_dir) {
    BRIVANTA_TRY_VOID(core::ensure_private_directory(data_dir));
    const auto path = data_dir / kKeyFileName;
    struct stat info {};
    // lstat does not follow links, so a dangling link counts as present and goes to read_key
    // instead of being taken for a missing key. Errors other than ENOENT go there too, where
    // opening the file reports them.
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) return create_key(path);
    return read_key(path);
}

Error cipher_error() {
    return Error::internal("AES-256-GCM 运算失败");
}

}  // namespace

Result<std::vector<std::uint8_t>> protect_for_user(std::span<const std::uint8_t> plain,
                                                   std::string_view associated_data,
                                                   const std::filesystem::path& data_dir) {
    // Before the key is read: what holds it is wiped with the library's own cleanse.
    BRIVANTA_TRY_VOID(load_crypto());
    BRIVANTA_TRY(auto key, load_or_create_key(data_dir));
    // Five plain bytes give 12 + 5 + 16 = 33; an empty input still gives 28.
    std::vector<std::uint8_t> sealed(kNonceBytes + plain.size() + kTagBytes);
    // Each call needs a fresh nonce, because repeating one under the same key breaks GCM.
    if (crypto().RAND_bytes(sealed.data(), static_cast<int>(kNonceBytes)) != 1) return cipher_error();
    CipherContext context(crypto().EVP_CIPHER_CTX_new());
    int length = 0;
    int final_length = 0;
    // The order matters: the associated data goes in first, with a null output, then the plain
    // text, and the tag can be fetched once the final step is done. The first failure stops the
    // chain.
    const bool ok =
        context && crypto().EVP_EncryptInit_ex(context.get(), crypto().EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) == 1 &&
        crypto().EVP_EncryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(associated_data.data()),
                          static_cast<int>(associated_data.size())) == 1 &&
        crypto().EVP_EncryptUpdate(context.get(), sealed.data() + kNonceBytes, &length, plain.data(),
                          static_cast<int>(plain.size())) == 1 &&
        crypto().EVP_EncryptFinal_ex(context.get(), sealed.data() + kNonceBytes + length, &final_length) == 1 &&
        crypto().EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes),
                            sealed.data() + kNonceBytes + plain.size()) == 1;
    // Wiped before the result is looked at, so a failed encryption does not leave this copy of the
    // key behind.
    crypto().OPENSSL_cleanse(key.data(), key.size());
    if (!ok) return cipher_error();
    return sealed;
}

Result<std::vector<std::uint8_t>> unprotect_for_user(std::span<const std::uint8_t> sealed,
                                                     std::string_view associated_data,
                                                     const std::filesystem::path& data_dir) {
    // Guards the subtraction below from wrapping around; exactly 28 bytes is valid and opens to an
    // empty value.
    if (sealed.size() < kNonceBytes + kTagBytes)
        return Error::bad_input({"密文过短", "The protected value is too short"});
    BRIVANTA_TRY_VOID(load_crypto());
    const auto path = data_dir / kKeyFileName;
    BRIVANTA_TRY(auto key, read_key(path));
    const std::size_t body = sealed.size() - kNonceBytes - kTagBytes;
    std::vector<std::uint8_t> plain(body);
    std::array<std::uint8_t, kTagBytes> tag{};
    // The tag sits at the end of the sealed value, and the library takes it through a non-const
    // pointer, hence the copy.
    std::copy(sealed.end() - kTagBytes, sealed.end(), tag.begin());
    CipherContext context(crypto().EVP_CIPHER_CTX_new());
    int length = 0;
    int final_length = 0;
    // The final step compares the tag, so it must be set before. Until that step succeeds, the
    // bytes in plain are unverified.
    const bool ok =
        context && crypto().EVP_DecryptInit_ex(context.get(), crypto().EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) == 1 &&
        crypto().EVP_DecryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(associated_data.data()),
                          static_cast<int>(associated_data.size())) == 1 &&
        crypto().EVP_DecryptUpdate(context.get(), plain.data(), &length, sealed.data() + kNonceBytes, static_cast<int>(body)) == 1 &&
        crypto().EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) == 1 &&
        crypto().EVP_DecryptFinal_ex(context.get(), plain.data() + length, &final_length) == 1;
    crypto().OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        // Output that failed the check is wiped and must not reach the caller.
        crypto().OPENSSL_cleanse(plain.data(), plain.size());
        return Error::bad_input({"密文校验失败", "The protected value does not authenticate"});
    }
    return plain;
}

}  // namespace brivanta::platform
