/*
 * Opens the window in which one image is split, measured or scanned for barcodes, and swaps these
 * tools in place. open_single_tool_window checks the kind and the pixels, lets the view start its
 * first tool inside the window callback, and closes the window again if that start failed. Both
 * start and switch_tool get their tool from build, which changes no member, so a failed build
 * leaves the shown tool as it was. The image is shared by pointer, so switching tools never copies
 * the pixels here. The split tool runs run_split as a job: plan, output name, export, then a
 * message with the counts.
 */
#include "tools/single_tool_window.hpp"

#include <fmt/format.h>

#include <vector>

#include "image/image_limits.hpp"
#include "settings/ui_language.hpp"
#include "tools/batch_run.hpp"
#include "tools/measure_window.hpp"
#include "tools/processing_limits.hpp"
#include "tools/split_plan.hpp"
#include "tools/tool_host.hpp"
#include "tools/tool_job_window.hpp"
#include "tools/tool_launch.hpp"
#include "tools/tool_window_chrome.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

namespace brivanta::tools {

namespace {

namespace fs = std::filesystem;
using settings::pick_ui_text_pair;
using settings::ToolKind;

// The order here is also the order of the buttons in the header switch.
constexpr ToolKind kSwitchKinds[] = {ToolKind::split, ToolKind::measure, ToolKind::barcode};

core::BilingualText single_tool_title(ToolKind kind) {
    switch (kind) {
    case ToolKind::split: return {"Lumetra · 图片分割", "Lumetra · Split image"};
    case ToolKind::barcode: return {"Lumetra · 识别条码", "Lumetra · Read barcodes"};
    default: return {"Lumetra · 取色与测量", "Lumetra · Color & measure"};
    }
}

// The kinds this process offers: the barcode scanner only where the program left its builder.
std::vector<ToolKind> switch_kinds(ui::App& app) {
    std::vector<ToolKind> kinds;
    for (const ToolKind kind : kSwitchKinds) {
        if (kind != ToolKind::barcode || app.has_global<BarcodeViewBuilder>()) kinds.push_back(kind);
    }
    return kinds;
}

// The pieces go beside the first source (the current folder without one), as "<stem>_split…".
core::Result<core::BilingualText> run_split(const image::BgraImage& image, const std::vector<fs::path>& sources,
                                            const core::CancelToken& cancel) {
    // The count is capped by the image size because a plan refuses more pieces than pixels: an
    // image 1 pixel wide and 600 high gives one column and two rows, while anything from 2 × 2 up
    // gives four pieces.
    BRIVANTA_TRY(const SplitPlan plan, build_split_plan(image, EqualCount{std::min(image.width, 2U)},
                                                        EqualCount{std::min(image.height, 2U)}, kToolWindowLimits, 1));
    std::error_code error;
    // The path is made absolute first, since a bare "photo.png" has an empty parent. A failed
    // lookup or an empty result falls back to ".".
    fs::path folder = sources.empty() ? fs::current_path(error) : fs::absolute(sources.front(), error).parent_path();
    if (error || folder.empty()) folder = ".";
    const std::string stem = sources.empty() ? "Image" : sources.front().stem().string();
    BRIVANTA_TRY(const SplitOutput output, prepare_split_output(folder, stem + "_split", {}));
    SplitProgress progress;
    // The 1 must equal the generation given to build_split_plan above, or the export refuses the
    // plan as outdated.
    BRIVANTA_TRY(const SplitExport exported, export_split_pieces(plan, image, output, 1, sources, cancel, progress));
    // Failed and cancelled pieces do not make the export an error, so the message needs all three
    // counts. They are read without the lock because progress is local and the export has
    // returned.
    return batch_finish_message({progress.saved, progress.failed, progress.cancelled});
}

class SingleToolWindow final : public ToolView {
public:
    SingleToolWindow(ui::App& app, std::shared_ptr<const image::BgraImage> image, std::vector<fs::path> protected_sources)
        : app_(app), image_(std::move(image)), protected_(std::move(protected_sources)) {}

    // The requested tool, or colour and measure with the reason when that one cannot be built.
    core::Result<void> start(ToolKind kind, ui::Window& window) {
        auto built = build(kind, window);
        if (!built && kind != ToolKind::measure) {
            // The reason is kept for the header, so the user sees why another tool than the
            // requested one opened.
            notice_ = built.error().message();
            kind = ToolKind::measure;
            built = build(kind, window);
        }
        // Measure is the last resort; when it fails too, the error goes to the opener, which
        // closes the window.
        if (!built) return std::unexpected(std::move(built).error());
        kind_ = kind;
        tool_ = std::move(*built);
        window.focus(tool_->tool_focus());
        return {};
    }

    // A view without a tool counts as idle, as it is before start has succeeded.
    bool busy() const { return tool_ && !tool_->tool_idle(); }
    bool tool_idle() const override { return !busy(); }
    // The shown tool decides whether the window may close; without one nothing holds it open.
    bool tool_close_requested(ui::Window& window) override { return !tool_ || tool_->tool_close_requested(window); }
    ui::FocusHandle tool_focus() const override { return tool_ ? tool_->tool_focus() : focus_; }

    ui::Element render(ui::Window& window) override {
        const ToolWindowPalette p = fill_tool_window_palette(app_);
        std::vector<std::string> labels;
        std::optional<std::size_t> selected;
        const std::vector<ToolKind> kinds = switch_kinds(app_);
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            labels.push_back(pick_ui_text_pair(tool_title(kinds[i])));
            if (kinds[i] == kind_) selected = i;
        }
        // Asked once per render, so the note and the enabled state of the switch agree.
        const bool working = busy();
        std::string note;
        // A notice wins over the working note and stays until a switch succeeds.
        if (notice_) note = pick_ui_text_pair(*notice_);
        else if (working) note = pick_ui_text_pair({"当前工具正在处理，完成后可切换", "The current tool is working; switch when it finishes"});
        // The switch handler runs after this render has returned, so it holds its own copy of
        // kinds; the index it receives counts in the order of the labels.
        auto header = ui::div().shrink(0).h(ui::Length::px(44)).padding(ui::Edges::xy(12, 0)).flex_row().items(ui::Align::center).gap(12)
                          .border(ui::Edges{0, 0, 1, 0}).border_color(ui::rgb(p.border)).bg(ui::rgb(p.panel))
                          .child(build_tool_choice_group("single-tool-switch", labels, selected, !working, p,
                                                         [this, kinds](std::size_t index, ui::EventContext& cx) { switch_tool(kinds[index], cx.window()); }))
                          .child(ui::div().min_w(ui::Length::px(0)).no_wrap().font_size(12).text_color(ui::rgb(p.secondary_text)).child(ui::text(note)));
        auto body = ui::div().grow(1).min_h(ui::Length::px(0)).w(ui::Length::full()).overflow_hidden();
        if (tool_) body = std::move(body).child(tool_->render(window));
        return build_tool_window_root(p).child(std::move(header)).child(std::move(body));
    }

private:
    core::Result<std::shared_ptr<ToolView>> build(ToolKind kind, ui::Window& window) {
        if (kind == ToolKind::measure) return new_measure_view(app_, *image_, window);
        // A barcode request without a registered builder falls through to the refusal at the end.
        if (kind == ToolKind::barcode && app_.has_global<BarcodeViewBuilder>()) {
            return app_.global<BarcodeViewBuilder>().build(window, image_);
        }
        if (kind == ToolKind::split) {
            // The job captures the image pointer and a copy of the source paths instead of this
            // view, so its work does not depend on the view's members.
            ToolJob job{pick_ui_text_pair(single_tool_title(kind)), protected_,
                        [image = image_, sources = protected_](const core::CancelToken& cancel) { return run_split(*image, sources, cancel); }};
            return new_tool_job_view(app_, std::move(job));
        }
        return core::Error::bad_input({"该工具不是单图工具", "This is not a single-image tool"});
    }

    void switch_tool(ToolKind kind, ui::Window& window) {
        // Busy is asked again here because the tool may have begun working after the header was
        // drawn with the switch enabled.
        if (kind == kind_ || busy()) return;
        // The new tool is built before the old one is let go, so a failure only changes the
        // notice.
        auto built = build(kind, window);
        if (!built) {
            notice_ = built.error().message();
            window.refresh();
            return;
        }
        tool_ = std::move(*built);
        kind_ = kind;
        notice_.reset();
        window.focus(tool_->tool_focus());
        window.set_title(pick_ui_text_pair(single_tool_title(kind)));
        window.refresh();
    }

    ui::App& app_;
    std::shared_ptr<const image::BgraImage> image_;
    std::vector<fs::path> protected_;
    ToolKind kind_ = ToolKind::measure;
    std::shared_ptr<ToolView> tool_;
    std::optional<core::BilingualText> notice_;
    ui::FocusHandle focus_;
};

}  // namespace

core::Result<ui::WindowHandle> open_single_tool_window(ui::App& app, ToolKind kind, std::shared_ptr<const image::BgraImage> image,
                                                       std::vector<fs::path> protected_sources) {
    if (kind != ToolKind::split && kind != ToolKind::measure && kind != ToolKind::barcode) {
        return core::Error::bad_input({"该工具不是单图工具", "This is not a single-image tool"});
    }
    // The null test must come before the buffer check, which dereferences the pointer.
    if (!image) return core::Error::bad_input({"图片尺寸或像素无效", "The image size or pixels are invalid"});
    BRIVANTA_TRY_VOID(image::check_bgra_buffer(*image, kToolWindowLimits.input()));
    const ToolWindowSpec spec{"single", pick_ui_text_pair(single_tool_title(kind)), {1060, 904}, {440, 464}};
    // The callback has to return a view and cannot return an error, so a failed start is carried
    // out through this variable.
    std::optional<core::Error> failed;
    auto opened = open_tool_window<SingleToolWindow>(app, spec, [&](ui::Window& window) {
        auto view = std::make_shared<SingleToolWindow>(app, image, protected_sources);
        if (auto started = view->start(kind, window); !started) failed = std::move(started).error();
        return view;
    });
    if (!opened) return opened;
    // By now the window exists although its view has no tool, so it is closed before the error is
    // returned.
    if (failed) {
        (void)app.close_window(*opened);
        return std::move(*failed);
    }
    return opened;
}

}  // namespace brivanta::tools
