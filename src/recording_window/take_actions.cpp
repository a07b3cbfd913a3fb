/*
 * Turns a finished take into clipboard items, a copy elsewhere or a GIF. Both file writers fill a
 * temporary or staging file first and put it under the target name as their last step, so an error
 * on the way returns before that name is touched.
 */
#include "recording_window/take_actions.hpp"

#include <fstream>

#include "core/file_io/atomic_write.hpp"
#include "clipboard/clipboard_write.hpp"
#include "video/gif_export.hpp"

namespace brivanta::recording_window {
std::vector<platform::ClipboardItem> take_clipboard_items(const std::filesystem::path& file) {
    const std::filesystem::path files[] = {std::filesystem::absolute(file)};
    // One absolute path: the list cannot be refused.
    return clipboard::file_items(files).value_or(std::vector<platform::ClipboardItem>{});
}

core::Result<void> save_take_as(const std::filesystem::path& take, const std::filesystem::path& target) {
    std::ifstream in(take, std::ios::binary);
    if (!in) return core::Error::io({"无法读取录屏文件：" + take.string(), "Cannot read the recording: " + take.string()});
    BRIVANTA_TRY(auto temp, core::create_save_temp_file(target));
    std::vector<std::uint8_t> chunk(1 << 20);
    while (in) {
        // The last read usually comes up short and ends the loop by failing the stream, yet its
        // bytes count: gcount tells how many to write. A 2.5 MiB take is written as 1, 1 and 0.5
        // MiB.
        in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > 0) BRIVANTA_TRY_VOID(temp.write_all({chunk.data(), got}));
    }
    // Reaching the end also fails the stream; bad() singles out a real read error, which must not
    // publish a truncated copy.
    if (in.bad()) return core::Error::io({"读取录屏文件失败", "Reading the recording failed"});
    // Flushed before the move, so the target name does not come to stand for data still unwritten.
    BRIVANTA_TRY_VOID(temp.sync());
    BRIVANTA_TRY_VOID(core::move_temp_into_place(std::move(temp), target, core::ReplaceExisting::Allow, {}));
    return core::ok();
}

core::Result<std::filesystem::path> convert_take_to_gif(const std::filesystem::path& take, std::uint32_t fps,
                                                        const std::function<bool(float)>& progress) {
    auto target = take;
    target.replace_extension(".gif");
    BRIVANTA_TRY(auto staging, video::create_gif_staging_file(target));
    BRIVANTA_TRY_VOID(video::run_gif_export(take, staging, fps, progress, std::nullopt));
    BRIVANTA_TRY_VOID(video::publish_gif_staging_file(std::move(staging), target));
    return target;
}

}  // namespace brivanta::recording_window
