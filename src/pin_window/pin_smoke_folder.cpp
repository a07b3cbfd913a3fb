/*
 * Chooses the folders that pin self-tests write to. Fixed cases are looked up in a table, while
 * the menu case gets a folder that is checked against the canonical "target/qa" root and then
 * created. The checks run in order: first on the text of the path, then on where it leads with
 * links followed, then on the folder actually made. A failure at any step returns an error instead
 * of a folder.
 */
#include "pin_window/pin_smoke_folder.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#include <fmt/format.h>

namespace brivanta::pin_window {

namespace {

// The folders follow no single naming pattern, so each case is spelled out; a new case without a
// row falls back to the general pin folder.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kSmokeFolders{{
    {"details", "target/qa/pin-details/settings"},
    {"toolbar", "target/qa/pin-toolbar/settings"},
    {"zoom", "target/qa/pin-zoom/settings"},
    {"zoom_preferences", "target/qa/pin-zoom-preferences/settings"},
    {"enlarged_export", "target/qa/pin-enlarged-export/settings"},
    {"export_details", "target/qa/pin-export-details/settings"},
    {"local_fill", "target/qa/local-fill/settings"},
    {"text_contract", "target/qa/text-contract/settings"},
    {"spotlight", "target/qa/spotlight/pin-settings"},
    {"radius", "target/qa/radius-handle/pin-settings"},
    {"parameter", "target/qa/parameter/pin-settings"},
    {"highlight_parameter", "target/qa/highlight-radius/pin-settings"},
    {"finish_text_parameter", "target/qa/finish-text-parameter/pin-settings"},
    {"radius_bulk_parameter", "target/qa/radius-bulk/pin-settings"},
}};

core::Error fs_error(const std::error_code& ec, std::string_view what_zh, std::string_view what_en) {
    return core::Error::io({fmt::format("{}：{}", what_zh, ec.message()), fmt::format("{}: {}", what_en, ec.message())});
}

core::Error out_of_root(std::string text) { return core::Error::bad_input(core::BilingualText::untranslated(std::move(text))); }

// `path` lies strictly inside `root` (both lexically normal).
bool strictly_inside(const std::filesystem::path& path, const std::filesystem::path& root) {
    // The root itself gives "." and a path with no relative form gives an empty result; both are
    // refused. Against "/w/qa", "/w/qa/a" gives "a" and passes, while "/w/other" gives "../other"
    // and fails.
    const auto rel = path.lexically_relative(root);
    if (rel.empty() || rel == ".") return false;
    return std::none_of(rel.begin(), rel.end(), [](const auto& part) { return part == ".."; });
}

// Creates `dir` once the place it leads to, links followed, is known to stay inside `root`; the
// created folder is checked again, so a link swapped in meanwhile is still caught.
core::Result<std::filesystem::path> create_inside(const std::filesystem::path& dir, const std::filesystem::path& root,
                                                  std::string_view message) {
    std::error_code ec;
    // The weak form accepts a folder that doesn't exist yet: it resolves the part that exists and
    // appends the rest.
    const auto planned = std::filesystem::weakly_canonical(dir, ec);
    if (ec) return fs_error(ec, "解析 QA 目录", "Resolving the QA folder");
    if (!strictly_inside(planned, root)) return out_of_root(std::string(message));
    std::filesystem::create_directories(dir, ec);
    if (ec) return fs_error(ec, "创建 QA 目录", "Creating the QA folder");
    const auto made = std::filesystem::canonical(dir, ec);
    if (ec) return fs_error(ec, "解析 QA 目录", "Resolving the QA folder");
    if (!strictly_inside(made, root)) return out_of_root(std::string(message));
    return made;
}

} // namespace

std::string_view pin_smoke_settings_folder(std::string_view smoke_case) {
    for (const auto& [name, folder] : kSmokeFolders) {
        if (name == smoke_case) return folder;
    }
    // An unknown case name is not an error; it shares this folder.
    return "target/qa/pin/settings";
}

core::Result<PinMenuQaFolders> resolve_pin_menu_qa_dir(const std::filesystem::path& working_dir,
                                                       const std::optional<std::string>& configured) {
    std::error_code ec;
    std::filesystem::create_directories(working_dir / "target" / "qa", ec);
    if (ec) return fs_error(ec, "创建 QA 根目录", "Creating the QA root");
    // The root is created first because canonical fails on a missing path. Later comparisons need
    // its resolved form, as the planned paths are resolved too.
    const auto root = std::filesystem::canonical(working_dir / "target" / "qa", ec);
    if (ec) return fs_error(ec, "解析 QA 根目录", "Resolving the QA root");

    std::filesystem::path case_dir;
    if (configured) {
        case_dir = *configured;
    } else {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        // The process id and the time in nanoseconds keep the folders of separate runs apart.
        case_dir = root / "pin-menu" / fmt::format("{}-{}", ::getpid(), ns);
    }
    // Parent steps are looked for before normalising, which would cancel "link/.." as text
    // although the file system may lead elsewhere through the link.
    const bool has_parent_step =
        std::any_of(case_dir.begin(), case_dir.end(), [](const auto& part) { return part == ".."; });
    if (!case_dir.is_absolute() || has_parent_step || !strictly_inside(case_dir.lexically_normal(), root)) {
        return out_of_root("贴图菜单专项路径必须是 target/qa 下的绝对独立目录");
    }
    BRIVANTA_TRY(auto made_case, create_inside(case_dir, root, "QA 目录解析后越界"));
    // The bound here is the case folder, not the QA root, so a "settings" link into another case's
    // folder is refused as well.
    BRIVANTA_TRY(auto settings, create_inside(made_case / "settings", made_case, "QA 配置目录解析后越界"));
    return PinMenuQaFolders{std::move(made_case), std::move(settings)};
}

} // namespace brivanta::pin_window
