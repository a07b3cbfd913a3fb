#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "image/codecs/image_encoding.hpp"

// The rules that make a rendered text a file name every system accepts, and a folder one the save
// rules may name. Names keep the conservative portable rules (no character or device name Windows
// forbids, at most 240 UTF-16 units), so files saved here can be copied anywhere.
namespace brivanta::save {

using core::Result;

// A control character (below U+0020, or U+007F to U+009F) or one of " * / : < > ? \ |.
bool is_forbidden_file_name_char(char32_t c);

// The length of UTF-8 text in UTF-16 code units (a character beyond U+FFFF counts two).
std::size_t utf16_length(std::string_view text);

// A valid UTF-8 path, absolute (starting with "/"), at most 8192 bytes and without control
// characters. Whether it exists is not looked at: the saving paths create it.
Result<void> check_save_folder(const std::filesystem::path& folder);

// The final file name for `name` saved as `format`: an image extension already on the name is
// replaced by the format's, any other extension stays part of the base; empty names, forbidden
// characters, names ending in a dot or space, device names (CON, COM1, ...) and names over 240
// UTF-16 units are refused. Applying it to its own result gives the same name.
Result<std::string> finish_output_file_name(std::string_view name, image::ImageFormat format);

}  // namespace brivanta::save
