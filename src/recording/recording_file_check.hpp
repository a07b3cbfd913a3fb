#pragma once

#include <filesystem>

#include "core/error.hpp"
#include "core/file_io/file_identity.hpp"

// Before an action on a listed recording: the file at its path is still the one the list saw.
namespace brivanta::recording {

// "The recording file changed; refresh and try again" when the path now names another file,
// nothing, a folder or a link, or cannot be identified. Linux has no volume serial and file index:
// the identity is device, inode and birth time.
core::Result<void> check_recording_file_unchanged(const core::FileIdentity& recorded,
                                                  const std::filesystem::path& path);

}  // namespace brivanta::recording
