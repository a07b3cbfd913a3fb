#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/input.hpp"
#include "viewer/file_mutation.hpp"
#include "viewer/image_properties.hpp"
#include "viewer/recent_images.hpp"
#include "viewer/state/viewer_mode.hpp"
#include "viewer/state/viewer_navigation.hpp"
#include "viewer/state/viewer_presentation.hpp"
#include "viewer/thumbnail_strip.hpp"
#include "viewer/viewer_actions.hpp"
#include "viewer/viewer_worker.hpp"

// The image viewer's state and operations on the UI thread: opening files, taking the worker's
// deliveries, the keys, zoom and rotation. The window draws what it holds.
namespace brivanta::viewer {

// What a key or an action asks of the window besides the viewer's own state: the hand-overs it
// runs with its services (the clipboard, the file dialog, the other windows of the program).
enum class KeyOutcome : std::uint8_t {
    Ignored, Handled, Close, CopyImage, CopyPath, CopyColour, PinFile, EditFile, Rename, ConfirmRecycle,
    ChooseImage, CropFile, ToolsFile, OcrFile, DragFile, CopyFile, Reveal, SvgSize, FullScreen
};

// What a transparent pixel is seen over: the window's own background (B, G, R).
inline constexpr std::array<std::uint8_t, 3> kViewerBackdrop{32, 30, 30};

class ImageViewer {
public:
    // `trash_directory`: where Delete moves the shown file.
    explicit ImageViewer(std::filesystem::path trash_directory);
    ~ImageViewer();
    ImageViewer(const ImageViewer&) = delete;
    ImageViewer& operator=(const ImageViewer&) = delete;

    // Shows a file: the folder is listed again when `reset_navigation`; `page` asks for a page
    // or size of the same file.
    void open_path(const std::filesystem::path& path, bool reset_navigation, std::optional<std::uint32_t> page = {});
    // Takes the worker's finished work; true when what is shown changed.
    bool poll();
    // Called on the worker thread after each of its deliveries (see ViewerWorker).
    void set_delivery_notice(std::function<void()> notice) { worker_->set_delivery_notice(std::move(notice)); }
    // Blocks until the worker delivers or the timeout passes (headless runs).
    bool wait_for_worker(std::chrono::milliseconds timeout) { return worker_->wait_for_delivery(timeout); }

    // The image area in physical pixels; a fitted view follows it.
    void set_area(const image::PixelRect& area);
    KeyOutcome handle_key(const ui::KeyDownEvent& key);
    // What the enable rule reads; the window adds its own dialogs and drag.
    ActionFacts action_facts(bool dialog_open = false, bool dragging_out = false) const;
    // Runs an action when the rule allows it. Any action but More closes the more menu first,
    // even one that is then refused.
    KeyOutcome run_action(ViewerAction action, bool dialog_open = false, bool dragging_out = false);
    void close_more_menu() { presentation_.more_menu_open = false; }
    // The images this window has shown; its panel's rows.
    const RecentImages& recent() const { return recent_; }
    void close_recent() { recent_.close(); }
    // The pointer over row `row`: true when the selection moved.
    bool hover_recent(std::size_t row);
    // Opens the recent entry `row`.
    void open_recent(std::size_t row);
    void clear_recent() { recent_.clear(); }
    // Whether the shown image is an SVG whose raster size may be set now.
    bool svg_size_offered() const;
    // Rasterises the shown SVG again at `size`, while it is still the file shown when the user
    // began (`path`, `identity` and the load `generation`); false, and nothing done, otherwise.
    bool rasterize_svg_at(image::SvgRasterSize size, const std::filesystem::path& path, const core::FileIdentity& identity,
                          std::uint64_t generation);
    // Zoom about an anchor of the image area (physical pixels); clears the fit.
    void zoom_view(float zoom, float anchor_x, float anchor_y);
    // Renames the shown file to the leaf `name` while it is still the file that was loaded; the
    // viewer then shows it under its new name. The outcome comes with a later poll.
    void rename_shown_file(std::string name);
    // Moves the shown file to the Trash while it is still the file that was loaded; the viewer
    // then shows its neighbour. The outcome comes with a later poll.
    void recycle_shown_file();
    // A line the status shows until the next open (a hand-over's outcome).
    void set_notice(core::BilingualText notice) { presentation_.notice = std::move(notice); }
    void pan_view(float dx, float dy);
    // The pointer over the image area (device pixels), or off it; picks the pixel under it.
    void hover(std::optional<std::pair<float, float>> point);
    // Whether the shown image is the file's own pixels rather than a sampled preview.
    const image::PixelRect& area() const { return area_; }
    // Asks the worker for the folder thumbnails the strip shows at `width` (logical pixels) when
    // that changed; while a load or a file operation runs it asks for nothing.
    void refresh_strip(float width);
    const ThumbnailStrip& strip() const { return strip_; }
    // Shows page or size `index` of the shown file if it is still the load of `generation`.
    void open_page(std::uint32_t index, std::uint64_t generation);
    // Opens the folder entry `index` if the listing is still the one of `generation`.
    void open_folder_index(std::uint64_t index, std::uint64_t generation);
    // The view's zoom in source pixels per device pixel (a sampled preview's too).
    double source_zoom() const;
    bool shows_full_pixels() const { return presentation_.image && !presentation_.image->preview; }

    const ViewerMode& mode() const { return mode_; }
    const ViewerNavigation& navigation() const { return navigation_; }
    const ViewerPresentation& presentation() const { return presentation_; }
    // One line: position in the folder, name, size, zoom and any notice.
    std::string status_text() const;
    std::vector<PropertyRow> property_rows() const;
    // The neighbour to decode in advance (next, else previous), if any.
    std::optional<std::filesystem::path> prefetch_target() const;
    // The part of a sampled preview that needs full pixels at the view's zoom: the displayed
    // source rectangle (widened by 2 pixels) and the size to read it at; none while the preview's
    // own pixels suffice.
    std::optional<std::pair<image::PixelRect, image::PreviewSize>> wanted_region() const;

private:
    void submit_load(const std::filesystem::path& path, bool list_folder, std::optional<std::uint32_t> page,
                     std::optional<image::SvgRasterSize> svg_size = {});
    void relayout();
    void rotate(int quarter);
    void page_step(int step);
    void ask_for_region();
    void sample_hover_colour();
    // Source pixels per shown pixel: more than 1 for a sampled preview.
    float source_per_pixel() const;
    void start_mutation(std::optional<std::string> new_name);
    // The keys of the open recent panel; nothing for the others.
    std::optional<KeyOutcome> recent_key(const std::string& key);
    void take_mutation_result();
    std::uint64_t resident_bytes() const;

    std::unique_ptr<ViewerWorker> worker_;
    std::filesystem::path trash_directory_;
    ViewerMode mode_ = ViewerEmpty{};
    ViewerNavigation navigation_;
    ViewerPresentation presentation_;
    image::PixelRect area_{};
    std::optional<std::filesystem::path> last_prefetch_;
    std::optional<RegionRequest> asked_region_;
    // The rename or Trash operation in flight; joined before the viewer goes.
    std::unique_ptr<FileMutationTask> mutation_;
    std::uint64_t mutation_serial_ = 0;
    ThumbnailStrip strip_;
    RecentImages recent_;
};

}  // namespace brivanta::viewer
