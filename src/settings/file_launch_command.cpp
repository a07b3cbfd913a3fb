#include "settings/file_launch_command.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <fmt/format.h>

#include "platform/process.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::settings {
namespace {

constexpr std::string_view kToolIds[] = {"view", "pin", "edit", "compare", "collage", "pdf",
                                         "batch", "split", "measure", "barcode", "gif"};
bool is_valid_path_argument(std::string_view argument) {
    return !argument.empty() && !argument.starts_with("--") && argument.find('\0') == std::string_view::npos;
}

core::Error fail(std::string_view zh, std::string_view en) {
    return core::Error::bad_input({std::string(zh), std::string(en)});
}

// The texts of the usual integer parser, and the Chinese-only texts of the position option, are one
// wording in both languages.
core::Error fail_untranslated(std::string text) {
    return core::Error::untranslated(core::ErrorKind::bad_input, std::move(text));
}

// A signed 32-bit decimal: optional sign, digits, nothing else; the texts of the usual integer
// parser.
core::Result<std::int32_t> parse_coordinate(std::string_view text) {
    if (text.empty()) return fail_untranslated("cannot parse integer from empty string");
    const bool negative = text.front() == '-';
    if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
    if (text.empty()) return fail_untranslated("invalid digit found in string");
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return fail_untranslated("invalid digit found in string");
        value = value * 10 + (c - '0');
        if (!negative && value > std::numeric_limits<std::int32_t>::max())
            return fail_untranslated("number too large to fit in target type");
        if (negative && -value < std::numeric_limits<std::int32_t>::min())
            return fail_untranslated("number too small to fit in target type");
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

// The number parser's text names no option; the position's message names "--at".
core::Result<std::int32_t> parse_position_coordinate(std::string_view text) {
    auto coordinate = parse_coordinate(text);
    if (!coordinate) return fail_untranslated("--at：" + coordinate.error().message().zh);
    return coordinate;
}

core::Result<ScreenPosition> parse_position(std::string_view value) {
    const auto comma = value.find(',');
    if (comma == std::string_view::npos) return fail_untranslated("--at 格式应为 x,y，使用屏幕物理像素");
    BRIVANTA_TRY(const std::int32_t x, parse_position_coordinate(value.substr(0, comma)));
    BRIVANTA_TRY(const std::int32_t y, parse_position_coordinate(value.substr(comma + 1)));
    return ScreenPosition{x, y};
}

std::vector<std::string> with_position(std::vector<std::string> args, const std::optional<ScreenPosition>& position) {
    if (position) {
        args.emplace_back("--at");
        args.push_back(fmt::format("{},{}", position->x, position->y));
    }
    return args;
}

}  // namespace

std::optional<ToolKind> parse_history_tool_id(std::string_view id) {
    for (std::size_t i = 0; i < std::size(kToolIds); ++i) {
        if (kToolIds[i] == id) return static_cast<ToolKind>(i);
    }
    return std::nullopt;
}

std::string_view tool_id(ToolKind tool) { return kToolIds[static_cast<std::size_t>(tool)]; }

core::Result<std::optional<FileLaunchRequest>> parse_file_launch_command(
    const std::vector<std::string>& args) {
    if (!names_file_option(args)) return std::optional<FileLaunchRequest>{};
    const std::string& entry = args.front();
    if (!is_entry_option(entry)) {
        return fail("文件查看、编辑或贴图入口必须放在首个参数，不能与其它入口混用",
                    "File viewing, editing or pinning must be the first argument and can't be combined");
    }
    if (entry == "--view-video") {
        if (args.size() > kMaxVideos + 1) return fail("一次最多打开128个视频文件", "Open up to 128 video files at a time");
        ViewVideo request;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (!is_valid_path_argument(args[i])) {
                return fail("视频入口只接受有效文件路径，不能与其它入口或参数混用",
                            "Use valid video paths without other commands or options");
            }
            request.paths.emplace_back(args[i]);
        }
        return std::optional<FileLaunchRequest>(std::move(request));
    }
    if (entry == "--open-tool") {
        const auto tool = args.size() > 1 ? parse_history_tool_id(args[1]) : std::nullopt;
        if (!tool || *tool < ToolKind::compare || *tool > ToolKind::barcode) {
            return fail("--open-tool 需要工具名：compare、collage、pdf、batch、split、measure 或 barcode",
                        "--open-tool needs a tool: compare, collage, pdf, batch, split, measure or barcode");
        }
        OpenTool request{*tool, {}};
        for (std::size_t i = 2; i < args.size(); ++i) {
            if (!is_valid_path_argument(args[i])) break;
            request.paths.emplace_back(args[i]);
        }
        if (request.paths.empty() || request.paths.size() != args.size() - 2) {
            return fail("工具入口只接受有效文件路径，不能与其它入口或参数混用",
                        "Use valid file paths without other commands or options");
        }
        return std::optional<FileLaunchRequest>(std::move(request));
    }
    if (entry == "--view-image" && args.size() == 1) return std::optional<FileLaunchRequest>(ViewImage{});

    std::size_t next = 1;
    std::filesystem::path path;
    if (entry != "--pin-clipboard") {
        if (args.size() < 2 || !is_valid_path_argument(args[1])) {
            return fail(fmt::format("{} 缺少有效的文件路径", entry), fmt::format("{} needs a valid file path", entry));
        }
        path = args[1];
        next = 2;
    }
    std::optional<ScreenPosition> position;
    const bool takes_position = entry == "--pin-file" || entry == "--pin-clipboard";
    for (std::size_t i = next; i < args.size(); ++i) {
        if (args[i] != "--at" || !takes_position || position) return fail_untranslated("文件入口不支持或重复指定参数：" + args[i]);
        if (i + 1 >= args.size()) return fail_untranslated("--at 缺少 x,y 位置");
        BRIVANTA_TRY(position, parse_position(args[++i]));
    }
    if (entry == "--pin-file") return std::optional<FileLaunchRequest>(PinFile{path, position});
    if (entry == "--edit-file") return std::optional<FileLaunchRequest>(EditFile{path});
    if (entry == "--pin-edit-file") return std::optional<FileLaunchRequest>(PinEditFile{path});
    if (entry == "--view-image") return std::optional<FileLaunchRequest>(ViewImage{path});
    return std::optional<FileLaunchRequest>(PinClipboard{position});
}

std::vector<std::string> render_file_launch_args(const FileLaunchRequest& request) {
    struct Render {
        std::vector<std::string> operator()(const PinFile& r) const {
            return with_position({"--pin-file", r.path.string()}, r.position);
        }
        std::vector<std::string> operator()(const EditFile& r) const { return {"--edit-file", r.path.string()}; }
        std::vector<std::string> operator()(const PinEditFile& r) const { return {"--pin-edit-file", r.path.string()}; }
        std::vector<std::string> operator()(const ViewVideo& r) const {
            std::vector<std::string> out{"--view-video"};
            for (const auto& path : r.paths) out.push_back(path.string());
            return out;
        }
        std::vector<std::string> operator()(const ViewImage& r) const {
            std::vector<std::string> out{"--view-image"};
            if (r.path) out.push_back(r.path->string());
            return out;
        }
        std::vector<std::string> operator()(const PinClipboard& r) const { return with_position({"--pin-clipboard"}, r.position); }
        std::vector<std::string> operator()(const OpenTool& r) const {
            std::vector<std::string> out{"--open-tool", std::string(tool_id(r.tool))};
            for (const auto& path : r.paths) out.push_back(path.string());
            return out;
        }
    };
    return std::visit(Render{}, request);
}

core::Result<void> check_launch_input_file(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return core::Error::from_errno(errno, {fmt::format("读取“{}”", path.string()), fmt::format("Reading \"{}\"", path.string())});
    }
    if (S_ISDIR(info.st_mode)) return core::Error::bad_input({"输入路径必须是文件", "The input path must be a file"});
    return core::ok();
}

core::Result<void> launch_studio_for_file(const FileLaunchRequest& request) {
    BRIVANTA_TRY(auto program, platform::sibling_program_path("lumetra-studio"));
    // Absolute paths can never be mistaken for options by the new process.
    FileLaunchRequest absolute = request;
    const auto make_absolute = [](std::filesystem::path& path) {
        std::error_code error;
        auto full = std::filesystem::absolute(path, error);
        if (!error) path = std::move(full);
    };
    std::visit([&](auto& r) {
        using T = std::decay_t<decltype(r)>;
        if constexpr (requires { r.paths; }) {
            for (auto& path : r.paths) make_absolute(path);
        } else if constexpr (std::is_same_v<T, ViewImage>) {
            if (r.path) make_absolute(*r.path);
        } else if constexpr (requires { r.path; }) {
            make_absolute(r.path);
        }
    }, absolute);
    // Nobody waits for the new viewer, so it starts detached: it can never stay a zombie of the
    // window that opened it.
    auto started = platform::start_detached({program, render_file_launch_args(absolute), {}});
    if (!started) return std::unexpected(std::move(started).error());
    return core::ok();
}

core::Result<void> open_video_in_new_process(const std::filesystem::path& path) {
    BRIVANTA_TRY_VOID(check_launch_input_file(path));
    return launch_studio_for_file(ViewVideo{{path}});
}

core::Result<void> open_image_in_new_process(const std::filesystem::path& path) {
    BRIVANTA_TRY_VOID(check_launch_input_file(path));
    return launch_studio_for_file(ViewImage{path});
}

}  // namespace brivanta::settings
