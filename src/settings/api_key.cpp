/*
 * Turns an API key into prefixed hexadecimal text for storage and back, sealing the bytes through
 * the platform's per-user protection. Both directions must use the same associated data and data
 * directory. The length and control-character limits are checked before sealing and again after
 * opening. An empty value passes through either way without any sealing.
 */
#include "settings/api_key.hpp"

#include "platform/crypto_library.hpp"
#include "platform/user_secret.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::settings {
namespace {

using core::Error;

constexpr std::size_t kMaxKeyBytes = 8192;
// Binds a sealed value to this use; an authenticated label, not a key.
constexpr std::string_view kAssociatedData = "brivanta-translation-api-key-v1";
// Nonce and tag around at most 8,192 bytes, two hex digits a byte.
constexpr std::size_t kMaxHexDigits = 2 * (12 + kMaxKeyBytes + 16);

Error unreadable_key() {
    return Error::bad_input({"无法读取已保存的 API Key，请在翻译设置重新填写；原密文仍保留。",
                             "Could not read the saved API key. Enter it again in Translation settings; the "
                             "original encrypted value is kept."});
}

// Gives -1 for a character that is no hex digit. Upper case is accepted as well, though
// encrypt_api_key writes lower case.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool is_encrypted_api_key(std::string_view stored) { return stored.starts_with(kApiKeyPrefix); }

core::Result<std::string> encrypt_api_key(std::string_view plain,
                                          const std::filesystem::path& data_dir) {
    if (plain.empty()) return std::string();
    if (plain.size() > kMaxKeyBytes || settings::has_control_character(plain)) {
        return Error::bad_input({"API Key 过长或包含控制字符，请重新填写。",
                                 "The API key is too long or contains control characters. Enter it again."});
    }
    const auto failed =
        Error::unavailable({"无法加密 API Key，设置未保存；请确认当前用户的数据目录可用后重试。",
                            "Could not encrypt the API key; settings were not saved. Check the "
                            "current user's data folder and retry."});
    auto sealed = platform::protect_for_user(
        {reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()}, kAssociatedData,
        data_dir);
    // The platform's own error is dropped in favour of the message that tells the user what to do.
    if (!sealed) return failed;
    constexpr char kDigits[] = "0123456789abcdef";
    std::string out(kApiKeyPrefix);
    // High half first, so byte 0xAF becomes "af"; decrypt_api_key reads the pairs in that order.
    for (std::uint8_t byte : *sealed) {
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0xF]);
    }
    return out;
}

core::Result<std::string> decrypt_api_key(std::string_view stored,
                                          const std::filesystem::path& data_dir) {
    if (stored.empty()) return std::string();
    if (!is_encrypted_api_key(stored)) return unreadable_key();
    const auto hex = stored.substr(kApiKeyPrefix.size());
    // Checked before the buffer is allocated, so its size is bounded: the limit is 2 * (12 + 8192
    // + 16) = 16440 digits. An odd count would leave half a byte.
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() > kMaxHexDigits) return unreadable_key();
    std::vector<std::uint8_t> sealed(hex.size() / 2);
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        const int high = hex_value(hex[2 * i]);
        const int low = hex_value(hex[2 * i + 1]);
        if (high < 0 || low < 0) return unreadable_key();
        sealed[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    auto plain = platform::unprotect_for_user(sealed, kAssociatedData, data_dir);
    if (!plain) return unreadable_key();
    std::string key(plain->begin(), plain->end());
    // The key has been copied, so this buffer is wiped before it is released; freeing memory does
    // not clear it. A rejected copy is wiped below, while an accepted one passes to the caller.
    platform::crypto().OPENSSL_cleanse(plain->data(), plain->size());
    if (key.size() > kMaxKeyBytes || !settings::is_valid_utf8(key) || settings::has_control_character(key)) {
        platform::crypto().OPENSSL_cleanse(key.data(), key.size());
        return unreadable_key();
    }
    return key;
}

}  // namespace brivanta::settings
