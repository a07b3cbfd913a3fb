#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <type_traits>
#include <utility>

#include "annotation/editor/capture_glue.hpp"
#include "annotation/editor/editor.hpp"
#include "annotation/editor/tool_memory.hpp"
#include "capture_view/style_memory_input.hpp"
#include "core/error.hpp"
#include "settings/selection_style_memory.hpp"
#include "settings/selection_style_store.hpp"

// The annotation editor as the capture view hosts it: the editor itself (changed through the
// editor's own operations), the view's own double-click detection and the styles the view keeps
// across captures.
namespace brivanta::capture_view {

class EditorHost {
public:
    // The editor as it stands. Outside the capture view and its window this is the only way to it
    // (scripts/check-state-writes.py holds them to it): changes go through `apply` and the
    // operations below.
    const annotation::AnnotationEditor& editor() const { return editor_; }
    // The capture view's own code changes the editor in place.
    annotation::AnnotationEditor& writable_editor() { return editor_; }
    // Runs one of the editor's operations (a function taking the editor first) on the hosted
    // editor, or one of its document's on the document. The arguments take the operation's
    // parameter types, so braced values work as in a direct call.
    template <class Result, class... Parameters>
    Result apply(Result (*operation)(annotation::AnnotationEditor&, Parameters...),
                 std::type_identity_t<Parameters>... arguments) {
        return operation(editor_, std::forward<Parameters>(arguments)...);
    }
    template <class Result, class... Parameters>
    Result apply(Result (*operation)(annotation::AnnotationDocument&, Parameters...),
                 std::type_identity_t<Parameters>... arguments) {
        return operation(editor_.document, std::forward<Parameters>(arguments)...);
    }
    // The closed lasso outline that waits to be applied (none: no outline).
    void hold_lasso_outline(std::optional<annotation::LassoMask> outline) { editor_.lasso_result = std::move(outline); }

    // Double clicks: the press armed at a press, the press kept after a release close to it and
    // whether the last arm was cancelled. A new arm records the system's double-click time and
    // rectangle (canvas pixels).
    const std::optional<annotation::ClickArm>& click_arm() const { return click_arm_; }
    const std::optional<annotation::ClickArm>& previous_click() const { return previous_click_; }
    bool click_arm_cancelled() const { return click_arm_cancelled_; }
    void set_double_click_limits(std::chrono::milliseconds time, std::int32_t width, std::int32_t height) {
        double_click_time_ = time;
        double_click_width_ = width;
        double_click_height_ = height;
    }
    void arm_click(std::chrono::steady_clock::time_point now, annotation::PixelPoint pixel) {
        arm_click(annotation::arm_double_click(now, double_click_time_, pixel, double_click_width_, double_click_height_));
    }
    void arm_click(const annotation::ClickArm& arm) { click_arm_ = arm; }
    // The pointer left the armed press's slop.
    void mark_click_moved() {
        if (click_arm_) click_arm_->moved = true;
    }
    // A press that may not arm cancels the arm's pairing.
    void refuse_click() { click_arm_cancelled_ = true; }
    void cancel_click_arm() {
        click_arm_.reset();
        click_arm_cancelled_ = true;
    }
    // The arm a release is done with; taking one marks it cancelled until the release kept it.
    std::optional<annotation::ClickArm> take_click_arm() {
        auto arm = std::exchange(click_arm_, std::nullopt);
        if (arm) click_arm_cancelled_ = true;
        return arm;
    }
    // A counted press: the kept click is taken, then `clear_click_arm` starts afresh.
    std::optional<annotation::ClickArm> take_previous_click() { return std::exchange(previous_click_, std::nullopt); }
    void clear_click_arm() {
        click_arm_.reset();
        click_arm_cancelled_ = false;
    }
    void keep_click(const annotation::ClickArm& arm) {
        previous_click_ = arm;
        click_arm_cancelled_ = false;
    }
    void discard_click() {
        previous_click_.reset();
        click_arm_cancelled_ = true;
    }
    void forget_previous_click() { previous_click_.reset(); }
    void forget_clicks() {
        click_arm_.reset();
        previous_click_.reset();
        click_arm_cancelled_ = true;
    }

    // Style memory across captures: the data directory (none: nothing is saved), the tool styles
    // as last stored, selection-style.json as last loaded and the stored form of tool styles.
    const std::optional<std::filesystem::path>& style_data_dir() const { return style_data_dir_; }
    const annotation::ToolPresets& tool_presets() const { return tool_presets_; }
    const settings::SelectionStyleState& selection_style_record() const { return selection_style_record_; }
    const ToolPresetForm& tool_preset_form() const { return tool_preset_form_; }
    void set_style_data_dir(std::optional<std::filesystem::path> dir) { style_data_dir_ = std::move(dir); }
    void set_selection_style_record(const settings::SelectionStyleState& record) { selection_style_record_ = record; }
    void set_tool_preset_form(ToolPresetForm form) { tool_preset_form_ = std::move(form); }
    // Takes the stored tool styles over; with a data directory the tools draw with them.
    void remember_tool_presets(annotation::ToolPresets presets) {
        tool_presets_ = std::move(presets);
        if (style_data_dir_) annotation::seed_tool_styles(editor_, tool_presets_);
    }
    // Moves the editor's tool styles into the preset store.
    void collect_tool_styles() { annotation::persist_tool_styles(editor_, tool_presets_); }
    // Merges the finish into selection-style.json; the record follows what the file now holds.
    core::Result<bool> save_selection_style(const std::filesystem::path& data_dir, const settings::FinishStyleChoice& choice,
                                            std::uint8_t save_state, const settings::PresetTable& built_in) {
        return settings::save_selection_style(data_dir, selection_style_record_, choice, save_state, built_in);
    }
    // The changed tool styles reached the file.
    void tool_presets_saved() {
        tool_presets_.saved = tool_presets_.current;
        tool_presets_.changed.clear();
    }

private:
    annotation::AnnotationEditor editor_;
    std::optional<annotation::ClickArm> click_arm_;
    std::optional<annotation::ClickArm> previous_click_;
    bool click_arm_cancelled_ = false;
    std::chrono::milliseconds double_click_time_{500};
    std::int32_t double_click_width_ = 4;
    std::int32_t double_click_height_ = 4;
    std::optional<std::filesystem::path> style_data_dir_;
    annotation::ToolPresets tool_presets_;
    settings::SelectionStyleState selection_style_record_;
    ToolPresetForm tool_preset_form_;
};

}  // namespace brivanta::capture_view
