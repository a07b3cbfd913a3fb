/*
 * Collects the editor's tool styles, then writes the tool styles and the selection finish one
 * after the other. The two saves are independent: each prints its own failure and marks its own
 * state as saved only on success, so a failed tool save does not keep the finish from being
 * written.
 */
#include "capture_view/style_persistence.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "selection_finish/style.hpp"
#include "settings/tool_presets_save.hpp"

namespace brivanta::capture_view {
namespace {

void report_failure(std::string_view prefix, const core::Error& error) {
    fmt::print(stderr, "{}{}\n", prefix, error.message().zh);
}

void save_tool_styles(CaptureView& view, const std::filesystem::path& data_dir) {
    const auto& presets = view.editing.tool_presets();
    const auto& form = view.editing.tool_preset_form();
    // Without both functions of the form no name or record can be made, so the changes stay
    // unsaved and unmarked.
    if (!form) return;
    settings::ToolPresetChanges changes;
    // A tool listed as changed but absent from `current` goes in as nullopt, which tells it apart
    // from a tool with a style.
    for (const auto tool : presets.changed) {
        const auto entry = presets.current.find(tool);
        changes[form.name(tool)] =
            entry == presets.current.end() ? std::nullopt : std::optional(form.fields(entry->second));
    }
    const auto saved = settings::save_tool_presets(data_dir, changes);
    if (!saved) {
        report_failure("工具参数保存失败：", saved.error());
        return;
    }
    view.editing.tool_presets_saved();
}

void save_finish_style(CaptureView& view, const std::filesystem::path& data_dir) {
    const settings::FinishStyleChoice choice{view.output.finish_style(), view.output.finish_preset(), view.output.finish_looks()};
    const auto saved = view.editing.save_selection_style(data_dir, choice, view.output.finish_save_state(),
                                                         selection_finish::list_selection_finish_presets());
    if (!saved) {
        report_failure("选区外观保存失败：", saved.error());
        return;
    }
    view.output.finish_saved();
}

}  // namespace

void persist_tool_styles(CaptureView& view) {
    view.editing.collect_tool_styles();
    const auto data_dir = view.editing.style_data_dir();
    if (!data_dir) return;
    save_tool_styles(view, *data_dir);
    save_finish_style(view, *data_dir);
}

}  // namespace brivanta::capture_view
