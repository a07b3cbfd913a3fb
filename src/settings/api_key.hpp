#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.hpp"

// Stored API keys: encrypted for the current user (never kept in the clear on disk), written as
// kApiKeyPrefix followed by lower-case hexadecimal. The per-user key file lies in the data
// directory the caller passes, the folder its settings are stored in.
namespace brivanta::settings {

inline constexpr std::string_view kApiKeyPrefix = "aesgcm-v1:";

// "" for an empty key. Refuses a key over 8,192 bytes or with a control character.
core::Result<std::string> encrypt_api_key(std::string_view plain,
                                          const std::filesystem::path& data_dir);

// "" for an empty stored text. Any fault gives one message; the stored value is kept by callers.
core::Result<std::string> decrypt_api_key(std::string_view stored,
                                          const std::filesystem::path& data_dir);

bool is_encrypted_api_key(std::string_view stored);

}  // namespace brivanta::settings
