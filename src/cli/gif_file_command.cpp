/*
 * Turns the argument list into a source, an output and a frame rate in one pass, refusing at the
 * first argument that does not fit. The source must come first; the options after it are read as
 * name and value pairs in either order.
 */
#include "cli/gif_file_command.hpp"

#include "cli/cli.hpp"

namespace brivanta::cli {
namespace {

core::Error refused(const char* text) { return core::Error::untranslated(core::ErrorKind::bad_input, text); }

constexpr const char* kNeedsOutput = "--convert-gif 请同时指定 --output <文件.gif>";

}  // namespace

core::Result<GifFileCommand> parse_gif_file_command(std::span<const std::string> args) {
    // A value beginning with "--" counts as a forgotten one, here and for the output path.
    if (args.size() < 2 || args[1].starts_with("--")) return refused("--convert-gif 缺少视频文件");
    if (args.size() == 2) return refused(kNeedsOutput);
    GifFileCommand command;
    command.source = args[1];
    bool have_output = false;
    bool have_fps = false;
    for (std::size_t at = 2; at < args.size(); at += 2) {
        const std::string& name = args[at];
        // The name is checked before its value, so an unknown last option is reported as unknown,
        // not as lacking a value.
        if (name != "--output" && name != "--gif-fps") return refused(("未知GIF参数：" + name).c_str());
        if (at + 1 >= args.size()) return refused("GIF参数缺少值");
        const std::string& value = args[at + 1];
        if (name == "--output") {
            if (have_output || value.starts_with("--")) return refused("GIF输出路径无效或重复");
            command.output = value;
            have_output = true;
        } else {
            BRIVANTA_TRY(const std::uint32_t fps, parse_u32(value));
            if (have_fps || fps < 1 || fps > 15) return refused("--gif-fps 必须为1至15且不能重复");
            command.fps = fps;
            have_fps = true;
        }
    }
    // Reached by a list such as a video followed by "--gif-fps 10" alone.
    if (!have_output) return refused(kNeedsOutput);
    return command;
}

}  // namespace brivanta::cli
