#pragma once

#include <string>
#include <string_view>

#include "core/error.hpp"

// Stored API keys: encrypted for the current user (never kept in the clear on disk), written as
// kApiKeyPrefix followed by lower-case hexadecimal.
namespace brivanta::settings {

inline constexpr std::string_view kApiKeyPrefix = "aesgcm-v1:";

// "" for an empty key. Refuses a key over 8,192 bytes or with a control character.
core::Result<std::string> encrypt_api_key(std::string_view plain);

// "" for an empty stored text. Any fault gives one message; the stored value is kept by callers.
core::Result<std::string> decrypt_api_key(std::string_view stored);

bool is_encrypted_api_key(std::string_view stored);

}  // namespace brivanta::settings
