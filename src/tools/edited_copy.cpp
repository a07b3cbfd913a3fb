/*
 * Saves an edited image as a new PNG in the folder of its source: names are tried in turn, and the
 * first free one goes to save_tool_output together with the source's absolute path.
 */
#include "tools/edited_copy.hpp"

#include <fmt/format.h>

#include "save/save_workflow.hpp"
#include "tools/tool_output.hpp"

namespace brivanta::tools {

namespace {

// Names tried before the save gives up: a folder with this many copies already wants a choice.
constexpr int kMaxCopyNames = 999;

}  // namespace

core::Result<core::BilingualText> save_edited_copy(const image::BgraImage& image, const std::filesystem::path& source,
                                                   const core::CancelToken& cancel) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(source, error);
    if (error) return core::Error::from_errno(error.value(), {"解析图片路径", "resolving the image path"});
    const std::string stem = absolute.stem().string();
    const std::filesystem::path sources[] = {absolute};
    for (int n = 1; n <= kMaxCopyNames; ++n) {
        const std::string name = n == 1 ? stem + "_edited.png" : fmt::format("{}_edited_{}.png", stem, n);
        const std::filesystem::path target = absolute.parent_path() / name;
        // exists answers false when the lookup fails, so the error is tested too and such a name
        // is passed over. With shot_edited.png present, n = 2 tries shot_edited_2.png.
        if (std::filesystem::exists(target, error) || error) continue;
        BRIVANTA_TRY(const SavedToolOutput saved, save_tool_output({image, 0}, 0, target, {}, sources, cancel));
        return save::format_saved_text(saved.path, {});
    }
    return core::Error::busy({"图片旁边已有太多编辑副本", "There are too many edited copies beside the image"});
}

}  // namespace brivanta::tools
