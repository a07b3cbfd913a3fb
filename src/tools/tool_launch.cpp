/*
 * Turns a tool request into a running application with its window. The process runner creates the
 * application, sets the globals the windows need, calls a launch callback inside the event loop
 * and returns that callback's error after the loop has ended. Launching by kind checks the number
 * of sources, then opens the compare window, a job window, or a single-image window on an image
 * decoded at once. The job functions do their work later, when the user presses Start, and report
 * with a bilingual summary.
 */
#include "tools/tool_launch.hpp"

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <thread>

#include "image/decode/entries.hpp"
#include "image/decode/image_collection.hpp"
#include "image/pdf/writer.hpp"
#include "settings/ui_language.hpp"
#include "tools/batch_run.hpp"
#include "tools/collage_layout.hpp"
#include "tools/compare_window.hpp"
#include "tools/image_tool_window.hpp"
#include "tools/single_tool_window.hpp"
#include "tools/tool_host.hpp"
#include "tools/tool_job_window.hpp"
#include "tools/tool_source.hpp"
#include "ui/app.hpp"
#include "ui/executor.hpp"

namespace brivanta::tools {

namespace {

namespace fs = std::filesystem;
using core::BilingualText;
using core::Error;
using settings::ToolKind;


// The path is made absolute first because a bare "a.png" has an empty parent path; started in
// /home/u it gives /home/u. If the path cannot be resolved, the current folder is used.
fs::path folder_of(const fs::path& source) {
    std::error_code error;
    const fs::path absolute = fs::absolute(source, error);
    return error ? fs::path(".") : absolute.parent_path();
}

// Keeps the order of the sources and stops at the first failure, naming the image by its place
// counted from 1. All decoded images are held in memory together.
core::Result<std::vector<image::BgraImage>> load_all(const std::vector<fs::path>& sources) {
    std::vector<image::BgraImage> images;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        auto loaded = load_tool_source_image(sources[i]);
        if (!loaded) {
            const BilingualText& why = loaded.error().message();
            const std::string name = sources[i].filename().string();
            return Error::bad_input({fmt::format("第 {} 张「{}」：{}", i + 1, name, why.zh),
                                     fmt::format("Image {} ({}): {}", i + 1, name, why.en)});
        }
        images.push_back(std::move(*loaded));
    }
    return images;
}

// Outputs go beside the first source, never over one: every writer below refuses an existing
// file and every source path. A later Start of the batch retries its unsaved items.
core::Result<BilingualText> run_batch(BatchSession& session, const fs::path& folder, const core::CancelToken& cancel) {
    // The settings are built anew for each run; what must last from one Start to the next lives in
    // the session.
    BatchRunSettings settings;
    settings.options.folder = folder;
    settings.options.naming.suffix = "_processed";
    settings.options.encoding.format = image::ImageFormat::Jpeg;
    settings.threads = std::thread::hardware_concurrency();
    return session.start(settings, 1, cancel);
}

core::Result<BilingualText> run_pdf(const std::vector<fs::path>& sources, const core::CancelToken& cancel) {
    BRIVANTA_TRY(const std::vector<image::BgraImage> images, load_all(sources));
    // Named after the first source: photo.jpg gives photo_pages.pdf in the same folder. stem drops
    // only the last extension, so a.b.png gives a.b_pages.pdf.
    const fs::path output = folder_of(sources.front()) / (sources.front().stem().string() + "_pages.pdf");
    const image::PdfPageOptions page{image::PdfPageMode::A4Portrait, 96.0, 10.0};
    BRIVANTA_TRY(const image::PdfWritten written, image::write_images_pdf(images, page, {}, output, sources, cancel));
    return BilingualText{fmt::format("已保存 {}（{} 页）", written.path.filename().string(), written.pages),
                         fmt::format("Saved {} ({} pages)", written.path.filename().string(), written.pages)};
}

core::Result<BilingualText> run_collage(const std::vector<fs::path>& sources, const core::CancelToken& cancel) {
    BRIVANTA_TRY(const std::vector<image::BgraImage> images, load_all(sources));
    std::vector<const image::BgraImage*> pointers;
    // The pointers borrow from images, which must stay alive and unchanged until compose_collage
    // has returned.
    for (const image::BgraImage& image : images) pointers.push_back(&image);
    CollageOptions options;
    options.layout = CollageLayout::Column;
    options.alignment = CollageAlignment::Center;
    BRIVANTA_TRY(const ToolResultImage composed, compose_collage(pointers, options, true, kCollageLimits, 1, cancel));
    // The file name follows the interface language at the time of the run.
    const fs::path output = folder_of(sources.front()) / (std::string(settings::pick_ui_text("拼接结果", "Collage")) + ".png");
    // The 1 is the current generation, which the save compares with the one stored in the result.
    // Since the save never replaces a file, running again while the earlier collage is still there
    // ends in an error.
    BRIVANTA_TRY(const SavedToolOutput saved, save_tool_output(composed, 1, output, {}, sources, cancel));
    return BilingualText{fmt::format("已保存 {}（{} × {}）", saved.path.filename().string(), saved.width, saved.height),
                         fmt::format("Saved {} ({} × {})", saved.path.filename().string(), saved.width, saved.height)};
}

// The count checks come before any window opens. The job kinds leave decoding to the run, so an
// unreadable source shows up in the status line, whereas a single-image kind decodes here and
// returns the error without opening its window.
core::Result<void> launch_tool_by_kind(ui::App& app, ToolKind kind, const std::vector<fs::path>& sources) {
    // The window keys and size bounds of the tool host's table.
    const auto job = [&](const char* key, BilingualText zh_en, core::Size<float> largest, core::Size<float> smallest,
                         std::function<core::Result<BilingualText>(const core::CancelToken&)> run) -> core::Result<void> {
        std::string title(settings::pick_ui_text_pair(zh_en));
        // The spec takes its own copy of the title first, so the string can then be moved into the
        // job.
        const ToolWindowSpec spec{key, title, largest, smallest};
        BRIVANTA_TRY_VOID(open_tool_job_window(app, spec, {std::move(title), sources, std::move(run)}));
        return {};
    };
    switch (kind) {
    case ToolKind::compare:
        if (sources.size() != 2) return Error::bad_input({"请选择恰好两张图片", "Choose exactly two images"});
        return open_compare_window(app, sources[0], sources[1]);
    case ToolKind::collage:
        // Exactly the limit is still accepted. The message spells out 128, so it has to change
        // together with the limit.
        if (sources.size() > kCollageLimits.item_limit) {
            return Error::bad_input({"最多添加 128 张图片", "Add at most 128 images"});
        }
        // The sources are captured by copy because the run happens on a worker, after this
        // function has returned.
        return job("collage", {"Lumetra · 图片拼接", "Lumetra · Image collage"}, {1120, 780}, {640, 480}, [sources](const core::CancelToken& cancel) { return run_collage(sources, cancel); });
    case ToolKind::pdf:
        if (sources.size() > 128) return Error::bad_input({"PDF 图片数量超过上限", "Too many PDF images"});
        return job("pdf", {"Lumetra · 图片转 PDF", "Lumetra · Images to PDF"}, {1040, 760}, {640, 480}, [sources](const core::CancelToken& cancel) { return run_pdf(sources, cancel); });
    case ToolKind::batch:
        if (sources.size() > kToolWindowLimits.item_limit) {
            return Error::bad_input({"批处理图片数量超过上限", "Too many batch images"});
        }
        // The view copies the run function at every Start, and the shared pointer lets all copies
        // reach the same session, which is how a later Start knows what is still unsaved. The
        // folder is fixed here, at launch.
        return job("batch", {"Lumetra · 批量导出", "Lumetra · Batch export"}, {1120, 800}, {680, 480},
                   [session = std::make_shared<BatchSession>(sources), folder = folder_of(sources.front())](
                       const core::CancelToken& cancel) { return run_batch(*session, folder, cancel); });
    default:
        break;
    }
    // The remaining kinds work on one image: two files for split are refused with "Split takes
    // exactly 1 image", and so is an empty list.
    if (sources.size() != 1) {
        const BilingualText title = tool_title(kind);
        return Error::bad_input({"“" + title.zh + "”只接受 1 张图片", title.en + " takes exactly 1 image"});
    }
    BRIVANTA_TRY(image::BgraImage image, load_tool_source_image(sources.front()));
    BRIVANTA_TRY_VOID(open_single_tool_window(app, kind, std::make_shared<const image::BgraImage>(std::move(image)), {sources.front()}));
    return {};
}

}  // namespace

BilingualText tool_title(ToolKind kind) {
    // There is no default case, so a compiler that checks enum switches can point out a kind
    // without a title; a value outside the list reaches the final return.
    switch (kind) {
    case ToolKind::view: return {"查看", "View"};
    case ToolKind::pin: return {"贴出", "Pin"};
    case ToolKind::edit: return {"编辑", "Edit"};
    case ToolKind::compare: return {"对照", "Compare"};
    case ToolKind::collage: return {"拼接", "Collage"};
    case ToolKind::pdf: return {"转 PDF", "To PDF"};
    case ToolKind::batch: return {"批量导出", "Batch export"};
    case ToolKind::split: return {"分割", "Split"};
    case ToolKind::measure: return {"取色与测量", "Color & measure"};
    case ToolKind::barcode: return {"识别条码", "Read barcodes"};
    case ToolKind::gif: return {"转 GIF", "To GIF"};
    }
    return {"", ""};
}

namespace {

// Ten checks a second, so the process ends roughly a tenth of a second after its last window at
// the latest, unless the loop is held up.
constexpr int kLastWindowPollMs = 100;

core::Result<void> run_tool_process(const theme::ThemeSettingsReader& theme_settings, bool startup_trace,
                                    BarcodeViewBuilder barcodes, const std::function<core::Result<void>(ui::App&)>& launch) {
    BRIVANTA_TRY(std::unique_ptr<ui::App> app, ui::App::create());
    // The start callback returns nothing, so a launch error is kept out here until the loop has
    // ended.
    std::optional<Error> failure;
    // Declared outside the callback so that the timer's handle lives on after the callback has
    // returned.
    ui::Task last_window;
    app->run([&](ui::App& running) {
        theme::ensure_theme_state(running, theme_settings);
        // Must come before the launch: opening a window reads startup_trace from this registry,
        // and would create one with tracing off if there were none.
        running.set_global(ToolWindowRegistry{{}, startup_trace});
        // An empty builder is not published, so the presence of the global means that a scanner
        // can be built. This too has to precede the launch.
        if (barcodes.build) running.set_global(std::move(barcodes));
        if (auto launched = launch(running); !launched) {
            failure = std::move(launched).error();
            running.quit();
        }
        running.activate();
        // The process lives for its tool windows: it ends once the last of them has closed.
        last_window = ui::timer_repeat(kLastWindowPollMs, [&running] {
            // Counts the application's windows rather than the registry's entries, so a window
            // whose key has since passed to a newer one still keeps the process alive.
            if (running.windows().empty()) running.quit();
        });
    });
    // The application is torn down before the result is returned; the error is a separate value
    // and outlives it.
    app.reset();
    if (failure) return std::move(*failure);
    return {};
}

}  // namespace

core::Result<void> run_tool_application(ToolKind kind, std::vector<fs::path> sources,
                                        const theme::ThemeSettingsReader& theme_settings, bool startup_trace,
                                        BarcodeViewBuilder barcodes) {
    return run_tool_process(theme_settings, startup_trace, std::move(barcodes),
                            [&](ui::App& app) { return launch_tool_by_kind(app, kind, sources); });
}

core::Result<void> run_image_tool_application(const fs::path& source, const theme::ThemeSettingsReader& theme_settings,
                                              bool startup_trace, BarcodeViewBuilder barcodes) {
    // Decoding comes before the application is created, so an unreadable file returns its error
    // without starting the interface.
    BRIVANTA_TRY(image::DecodedImage decoded, load_tool_source_record(source));
    // Only the pixels are moved out; the metadata stays in decoded, which the launch callback
    // reads later.
    auto shared = std::make_shared<const image::BgraImage>(std::move(decoded.pixels));
    return run_tool_process(theme_settings, startup_trace, std::move(barcodes), [&](ui::App& app) -> core::Result<void> {
        BRIVANTA_TRY_VOID(open_image_tool_window(app, shared, {source}, decoded.metadata));
        return {};
    });
}

}  // namespace brivanta::tools
