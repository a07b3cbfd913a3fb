/*
 * Reads the identity at a path again and gives the same refusal whether it cannot be read, is
 * absent or differs from the recorded one.
 */
#include "recording/recording_file_check.hpp"

namespace brivanta::recording {

core::Result<void> check_recording_file_unchanged(const core::FileIdentity& recorded,
                                                  const std::filesystem::path& path) {
    const auto current = core::read_path_identity(path);
    // Each test guards the dereference after it.
    if (!current || !*current || **current != recorded) {
        return core::Error::bad_input(
            {"录屏文件已改变，请刷新后再试", "The recording file changed; refresh and try again"});
    }
    return {};
}

}  // namespace brivanta::recording
