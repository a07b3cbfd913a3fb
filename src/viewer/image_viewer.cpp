/*
 * Holds what the viewer shows and turns keys, actions and pointer input into requests for a
 * background worker or outcomes for the caller to carry out. Each load raises a generation number
 * that its requests carry, and poll drops deliveries bearing another one, so late answers cannot
 * disturb a newer image. Poll is where results enter: it applies a finished file operation, then
 * the deliveries, then asks for sharper preview regions and the next prefetch. The pixels on
 * screen, the view transform and the turns change together there, and the sampled colour is
 * refreshed after them.
 */
#include "viewer/image_viewer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <fmt/format.h>

#include "settings/ui_language.hpp"
#include "viewer/image_rotation.hpp"

namespace brivanta::viewer {

namespace {

// Neither helper looks at Shift, so callers test it where it matters, as for Ctrl+Shift+C against
// Ctrl+C.
bool plain(const ui::Modifiers& m) { return !m.control && !m.alt && !m.platform && !m.function; }
bool ctrl(const ui::Modifiers& m) { return m.control && !m.alt && !m.platform; }

// The view's base memory besides the shown image (what the window and its tables hold).
constexpr std::uint64_t kViewerBaseBytes = 8'388'608;

}  // namespace

ImageViewer::ImageViewer(std::filesystem::path trash_directory)
    : worker_(std::make_unique<ViewerWorker>()), trash_directory_(std::move(trash_directory)) {}

// The worker and a running file operation end (their threads joined) before the state goes.
ImageViewer::~ImageViewer() {
    worker_.reset();
    mutation_.reset();
}

// Estimates the memory held now, which goes with load, region, prefetch and thumbnail requests.
// Capacities are summed rather than sizes, because a buffer occupies its whole allocation.
std::uint64_t ImageViewer::resident_bytes() const {
    std::uint64_t bytes = kViewerBaseBytes;
    if (presentation_.image) {
        bytes += presentation_.image->decoded.pixels.pixels.capacity();
        if (presentation_.image->preview) bytes += presentation_.image->preview->source->weight();
        if (presentation_.image->pages) bytes += presentation_.image->pages->weight();
    }
    // After a load the shown pixels are the decoded buffer itself, already counted above. Only a
    // separate buffer, such as a turned copy or an animation frame, is added.
    if (presentation_.pixels && (!presentation_.image || presentation_.pixels.get() != &presentation_.image->decoded.pixels))
        bytes += presentation_.pixels->pixels.capacity();
    if (presentation_.region) bytes += presentation_.region->pixels->pixels.capacity();
    if (presentation_.thumbnail) bytes += presentation_.thumbnail->pixels.capacity();
    return bytes;
}

void ImageViewer::submit_load(const std::filesystem::path& path, bool list_folder, std::optional<std::uint32_t> page,
                              std::optional<image::SvgRasterSize> svg_size) {
    // Raised before the request is built, so the request carries the new number and answers to
    // earlier requests no longer match. Code that starts a load must go through here for that
    // reason.
    ++navigation_.generation;
    mode_ = ViewerLoading{navigation_.generation};
    presentation_.notice.reset();
    presentation_.region_pending = false; // the load cancels it unanswered
    // The image being replaced stays resident until the new one arrives, so it counts too.
    const std::optional<core::FileIdentity> expected =
        svg_size && presentation_.image ? std::optional(presentation_.image->identity) : std::nullopt;
    // An expected identity is sent only when an SVG is drawn again at another size, tying the new
    // raster to the file already shown.
    worker_->submit(LoadRequest{navigation_.generation, {.path = path, .page = page, .list_folder = list_folder,
                                                        .resident_bytes = resident_bytes(), .svg_size = svg_size,
                                                        .expected = expected}});
}

void ImageViewer::open_path(const std::filesystem::path& path, bool reset_navigation, std::optional<std::uint32_t> page) {
    if (mutation_) return; // a rename or Trash move of the shown file runs
    recent_.close();
    if (reset_navigation) navigation_.folder.reset();
    // Set at once, before the load has succeeded, so a retry after a failure has the path to try
    // again.
    navigation_.path = path;
    last_prefetch_.reset();
    // The folder is listed when navigation starts afresh or no listing exists yet. Stepping to a
    // neighbour keeps the listing and saves reading the folder again.
    submit_load(path, reset_navigation || !navigation_.folder, page);
}

bool ImageViewer::poll() {
    bool changed = false;
    // The file operation is handled before the deliveries: if it opens another file, the
    // generation has moved on and the old image's deliveries are dropped in this same pass.
    // mutation_ becomes null only when a result was taken, which is what marks a change.
    if (mutation_) {
        take_mutation_result();
        changed = !mutation_;
    }
    for (ViewerDelivery& delivery : worker_->take_deliveries()) {
        if (auto* loaded = std::get_if<LoadDelivery>(&delivery)) {
            // Belongs to a load that has since been replaced or cancelled.
            if (loaded->generation != navigation_.generation) continue;
            const bool same_file = presentation_.image && presentation_.image->path == loaded->image->path;
            presentation_.image = loaded->image;
            // Shares ownership with the loaded image while pointing at its pixels, so nothing is
            // copied and the image lives as long as the pixels are shown. resident_bytes
            // recognises this case by comparing the addresses.
            presentation_.pixels = std::shared_ptr<const image::BgraImage>(loaded->image, &loaded->image->decoded.pixels);
            presentation_.thumbnail = std::move(loaded->thumbnail);
            recent_.push(loaded->image->path);
            presentation_.animated = loaded->animated;
            presentation_.animation_state = AnimationState::Loading; // until its first frame shows
            presentation_.frame.reset();
            presentation_.region.reset();
            presentation_.region_pending = false;
            // A region asked for the previous image must not count as covering one of this image.
            asked_region_.reset();
            // Turns belong to a path: another file starts upright, while a reload of the same path
            // keeps its counts.
            if (!same_file) presentation_.turns = presentation_.target_turns = 0;
            if (!shows_full_pixels()) presentation_.pixel_grid = presentation_.pick_mode = false;
            // A load that listed the folder brings a new listing. Without one the existing listing
            // stays and only its current entry moves; if the path is not in it, the entry is left
            // alone.
            if (loaded->image->folder) {
                navigation_.folder = loaded->image->folder;
            } else if (navigation_.folder) {
                // Stepping within the listing: the shown entry is the loaded path.
                for (std::size_t i = 0; i < navigation_.folder->paths.size(); ++i)
                    if (navigation_.folder->paths[i] == loaded->image->path) navigation_.folder->current = i;
            }
            navigation_.path = loaded->image->path;
            mode_ = ViewerShowing{};
            presentation_.fit_to_window = true;
            if (presentation_.target_turns != 0)
                worker_->submit(RotateRequest{navigation_.generation, presentation_.target_turns});
            // Fitting needs the new pixels and the fit flag, so it comes after both are set.
            relayout();
            changed = true;
        } else if (auto* pixels = std::get_if<PixelsDelivery>(&delivery)) {
            if (pixels->generation != navigation_.generation || !presentation_.image) continue;
            // The old turns are kept because the view still describes the image as it was turned
            // before this delivery.
            const std::uint8_t before = presentation_.turns;
            presentation_.pixels = pixels->pixels;
            presentation_.turns = pixels->turns;
            if (pixels->frame) {
                presentation_.frame = pixels->frame;
                presentation_.animation_state = pixels->frame->state;
            }
            if (before != presentation_.turns) {
                // The plan takes the decoded image's unrotated sides with the old turns. The
                // result can be ignored, since a failure leaves the view as it was.
                const auto& d = presentation_.image->decoded;
                if (auto plan = check_rotation_size(d.width, d.height, before))
                    (void)reanchor_rotated_viewport(*plan, presentation_.turns, presentation_.view, area_,
                                                    presentation_.fit_to_window);
            }
            changed = true;
        } else if (auto* region = std::get_if<RegionDelivery>(&delivery)) {
            if (region->generation != navigation_.generation || !presentation_.image) continue;
            // asked_region_ stays set even when the read failed; ask_for_region then sees the area
            // as already asked for and does not repeat the same request at every poll.
            presentation_.region_pending = false;
            if (region->pixels) presentation_.region = ShownRegion{region->rect, region->pixels};
            // A refused read leaves the preview as it is.
            if (region->failure) presentation_.notice = std::move(region->failure);
            changed = true;
        } else if (auto* thumbnail = std::get_if<ThumbnailDelivery>(&delivery)) {
            if (thumbnail->generation != navigation_.generation) continue;
            // The revision goes back to the strip with the index, so the strip can tell which
            // request the thumbnail answers.
            strip_.take(thumbnail->revision, thumbnail->index, std::move(thumbnail->image));
            changed = true;
        } else if (auto* state = std::get_if<AnimationStateDelivery>(&delivery)) {
            if (state->generation != navigation_.generation || !presentation_.animated) continue;
            presentation_.animation_state = state->state;
            // The state is held twice, for the controls and inside the frame that the properties
            // panel reads, and both must agree.
            if (presentation_.frame) presentation_.frame->state = state->state;
            changed = true;
        } else if (auto* failed = std::get_if<FailureDelivery>(&delivery)) {
            if (failed->generation != navigation_.generation) continue;
            // While loading, a failure replaces the whole view and only the open properties panel
            // survives. In other modes the image stays and the message is just a notice, for
            // instance after a failed rotation.
            if (std::holds_alternative<ViewerLoading>(mode_)) {
                mode_ = ViewerFailed{failed->message};
                presentation_ = ViewerPresentation{.properties_open = presentation_.properties_open};
            } else {
                presentation_.notice = failed->message;
            }
            changed = true;
        }
    }
    // Runs on every poll, even without deliveries, so a pan or zoom made since the last one is
    // noticed.
    if (std::holds_alternative<ViewerShowing>(mode_)) ask_for_region();
    if (changed) sample_hover_colour();
    // The next image of the folder is decoded while this one is looked at.
    if (std::holds_alternative<ViewerShowing>(mode_)) {
        // last_prefetch_ keeps one neighbour from being submitted at every poll; open_path clears
        // it so that a new position can ask again.
        if (auto target = prefetch_target(); target && target != last_prefetch_) {
            last_prefetch_ = target;
            worker_->submit(PrefetchRequest{*target, resident_bytes()});
        }
    }
    return changed;
}

std::optional<std::pair<image::PixelRect, image::PreviewSize>> ImageViewer::wanted_region() const {
    if (!presentation_.image || !presentation_.image->preview || !presentation_.pixels || area_.width == 0 || area_.height == 0)
        return std::nullopt;
    const auto& shown = *presentation_.pixels;
    const auto& view = presentation_.view;
    if (view.zoom <= 1.0f) return std::nullopt; // a preview pixel per device pixel or fewer
    const auto [shown_w, shown_h] = presentation_.image->preview->displayed_size();
    const double source_w = shown_w, source_h = shown_h;
    // Source pixels per preview pixel, which convert positions in the preview into positions in
    // the source.
    const double ratio_x = source_w / shown.width, ratio_y = source_h / shown.height;
    // The visible area in displayed source pixels, whole pixels and a margin of 2.
    const double zoom = view.zoom, off_x = view.offset_x, off_y = view.offset_y;
    const double left = std::max(0.0, (area_.x - off_x) / zoom * ratio_x);
    const double top = std::max(0.0, (area_.y - off_y) / zoom * ratio_y);
    const double right = std::min(source_w, (static_cast<double>(area_.x) + area_.width - off_x) / zoom * ratio_x);
    const double bottom = std::min(source_h, (static_cast<double>(area_.y) + area_.height - off_y) / zoom * ratio_y);
    // The image has been moved wholly out of the area, so there is nothing to read. Passing this
    // test also ensures a rectangle at least one pixel wide and high, which the clamp below needs.
    if (right <= left || bottom <= top) return std::nullopt;
    const double x0 = std::max(0.0, std::floor(left) - 2), y0 = std::max(0.0, std::floor(top) - 2);
    const double x1 = std::min(source_w, std::ceil(right) + 2), y1 = std::min(source_h, std::ceil(bottom) + 2);
    const image::PixelRect rect{static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0),
                                  static_cast<std::uint32_t>(x1 - x0), static_cast<std::uint32_t>(y1 - y0)};
    // Device pixels per source pixel; never more samples than source pixels.
    const double device_per_source = zoom / ratio_x;
    const auto samples = [device_per_source](std::uint32_t side) {
        // Rounded up so the region is not coarser than the screen, at least 1, and at most one
        // sample per source pixel when zoomed in beyond that.
        return static_cast<std::uint32_t>(std::clamp(std::ceil(side * device_per_source), 1.0, static_cast<double>(side)));
    };
    return std::pair{rect, image::PreviewSize{samples(rect.width), samples(rect.height)}};
}

// Asks the worker for a sharper region when neither the shown one nor the last one asked for will
// do. Forgetting the asked region when none is wanted lets the same area be requested again later.
void ImageViewer::ask_for_region() {
    const auto wanted = wanted_region();
    if (!wanted) {
        asked_region_.reset();
        return;
    }
    const auto& [rect, size] = *wanted;
    // Already shown or on its way, or contained in what is shown at no coarser sampling.
    const auto covers = [&](const image::PixelRect& outer, std::uint32_t outer_width) {
        // Position alone is not enough: the sampling must be as dense too. A region of 1001
        // samples over 2002 source pixels has density 0.5, so zooming in to need 0.8 inside it
        // still leads to a new request.
        return outer.x <= rect.x && outer.y <= rect.y && outer.x + outer.width >= rect.x + rect.width &&
               outer.y + outer.height >= rect.y + rect.height &&
               static_cast<double>(outer_width) / outer.width >= static_cast<double>(size.width) / rect.width;
    };
    if (presentation_.region && covers(presentation_.region->rect, presentation_.region->pixels->width)) return;
    if (asked_region_ && covers(asked_region_->rect, asked_region_->width)) return;
    // Recorded before it is submitted, so the next poll finds it and does not send it twice.
    asked_region_ = RegionRequest{navigation_.generation, rect, size.width, size.height, resident_bytes()};
    presentation_.region_pending = true;
    worker_->submit(*asked_region_);
}

// The next file is preferred; the previous one is used at the end of the folder.
std::optional<std::filesystem::path> ImageViewer::prefetch_target() const {
    if (auto next = navigation_.neighbour(+1)) return next;
    return navigation_.neighbour(-1);
}

void ImageViewer::set_area(const image::PixelRect& area) {
    // An unchanged area returns early, so the caller may pass it on every layout.
    if (area == area_) return;
    area_ = area;
    relayout();
}

void ImageViewer::relayout() {
    // A view the user has zoomed or panned is left alone when the area changes; only a fitted view
    // follows it.
    if (!presentation_.pixels || !presentation_.fit_to_window || area_.width == 0 || area_.height == 0) return;
    fit_view_transform(presentation_.view, {0, 0, presentation_.pixels->width, presentation_.pixels->height}, area_);
    sample_hover_colour();
}

void ImageViewer::zoom_view(float zoom, float anchor_x, float anchor_y) {
    if (!presentation_.pixels) return;
    // Zooming by hand ends fitting, since the next relayout would otherwise overwrite the chosen
    // zoom. Panning does the same.
    presentation_.fit_to_window = false;
    zoom_view_transform(presentation_.view, zoom, anchor_x, anchor_y, source_per_pixel());
    sample_hover_colour();
}

// How many source pixels one shown pixel stands for: 1 for a full image, 4 for a 2000-pixel
// preview of an 8000-pixel source. Used as a zoom, it gives the actual size.
float ImageViewer::source_per_pixel() const {
    if (!presentation_.image || !presentation_.image->preview || !presentation_.pixels) return 1.0f;
    return static_cast<float>(presentation_.image->preview->displayed_size().first) /
           static_cast<float>(presentation_.pixels->width);
}

void ImageViewer::pan_view(float dx, float dy) {
    if (!presentation_.pixels) return;
    presentation_.fit_to_window = false;
    presentation_.view.offset_x += dx;
    presentation_.view.offset_y += dy;
    sample_hover_colour();
}

void ImageViewer::rotate(int quarter) {
    if (!presentation_.image || presentation_.image->preview) return;
    // Adding 4 keeps the sum from going negative: a left turn from 0 gives (0 + 4 - 1) % 4 = 3.
    // Counting from the target rather than the shown turns lets quick presses add up before the
    // worker has answered.
    presentation_.target_turns = static_cast<std::uint8_t>((presentation_.target_turns + 4 + quarter) % 4);
    worker_->submit(RotateRequest{navigation_.generation, presentation_.target_turns});
}

void ImageViewer::page_step(int step) {
    if (!presentation_.image || !presentation_.image->pages) return;
    const auto count = static_cast<std::int64_t>(presentation_.image->pages->count());
    // Signed 64-bit arithmetic lets a step back from page 0 become -1 and be rejected instead of
    // wrapping to a huge index.
    const std::int64_t next = static_cast<std::int64_t>(presentation_.image->page_index) + step;
    if (next < 0 || next >= count) return;
    submit_load(presentation_.image->path, false, static_cast<std::uint32_t>(next));
}

void ImageViewer::open_page(std::uint32_t index, std::uint64_t generation) {
    // The generation shows which image the index was chosen for; a choice made on an earlier one
    // is ignored.
    if (generation != navigation_.generation || !navigation_.path || !presentation_.image || !presentation_.image->pages) return;
    if (index >= presentation_.image->pages->count() || index == presentation_.image->page_index) return;
    open_path(*navigation_.path, false, index);
}

void ImageViewer::start_mutation(std::optional<std::string> new_name) {
    // mutation_ being set marks an operation as running: a second one is refused here, and
    // open_path refuses too.
    if (mutation_ || !presentation_.image) return;
    presentation_.notice = new_name ? core::BilingualText{"正在重命名…", "Renaming…"}
                                    : core::BilingualText{"正在移到回收站…", "Moving to the Trash…"};
    // Path and identity both come from the image on screen, not from navigation_.path, which can
    // already name a file that has not loaded. The task can thus check that the path still leads
    // to that file.
    mutation_ = std::make_unique<FileMutationTask>(FileMutationRequest{.path = presentation_.image->path,
                                                                       .expected = presentation_.image->identity,
                                                                       .serial = ++mutation_serial_,
                                                                       .new_name = std::move(new_name),
                                                                       .trash_directory = trash_directory_});
}

void ImageViewer::recycle_shown_file() { start_mutation(std::nullopt); }

void ImageViewer::rename_shown_file(std::string name) { start_mutation(std::move(name)); }

void ImageViewer::take_mutation_result() {
    auto result = mutation_->take();
    if (!result) return;
    // Released before anything is opened, as open_path returns without effect while it is set.
    mutation_.reset();
    if (const auto* failed = std::get_if<Failed>(&result->outcome)) {
        presentation_.notice = failed->message;
        return;
    }
    if (const auto* renamed = std::get_if<Renamed>(&result->outcome)) {
        // The old path is still in presentation_.image here; once the renamed file has loaded it
        // would be gone.
        if (presentation_.image) recent_.replace(presentation_.image->path, renamed->destination);
        open_path(renamed->destination, true);
        // The notice is set after open_path because starting a load clears it.
        presentation_.notice = result->notes ? *result->notes : core::BilingualText{"已重命名", "Renamed"};
        return;
    }
    // Unchanged and cancelled runs only take back the progress notice.
    if (!std::holds_alternative<Recycled>(result->outcome)) {
        presentation_.notice.reset();
        return;
    }
    if (presentation_.image) recent_.remove(presentation_.image->path);
    // The neighbour takes the place of the file that went; the listing is read again.
    auto next = navigation_.neighbour(+1);
    if (!next) next = navigation_.neighbour(-1);
    if (next) {
        open_path(*next, true);
        presentation_.notice = core::BilingualText{"已移到回收站", "Moved to the Trash"};
    } else {
        // Nothing is left to show. Navigation starts empty but its generation still goes up, so
        // deliveries for the removed file do not match any more.
        navigation_ = ViewerNavigation{.generation = navigation_.generation + 1};
        presentation_ = ViewerPresentation{.properties_open = presentation_.properties_open,
                                           .notice = core::BilingualText{"已移到回收站", "Moved to the Trash"}};
        mode_ = ViewerEmpty{};
    }
}

// Gathers the state that decides which actions are enabled, so that buttons and keys are judged by
// the same facts. The two arguments are conditions the viewer does not know itself.
ActionFacts ImageViewer::action_facts(bool dialog_open, bool dragging_out) const {
    const bool shown = presentation_.image != nullptr;
    return {.dialog_open = dialog_open,
            .shown = shown,
            .full_pixels = shows_full_pixels(),
            .loading = std::holds_alternative<ViewerLoading>(mode_),
            .operation_pending = mutation_ != nullptr,
            .identified = shown, // the load reads the file's identity with its pixels
            .embedded = false,
            .has_path = navigation_.path.has_value(),
            .has_previous = navigation_.folder && navigation_.neighbour(-1).has_value(),
            .has_next = navigation_.folder && navigation_.neighbour(+1).has_value(),
            .animation = presentation_.animated,
            .animation_stopped = presentation_.animated && animation_stopped(presentation_.animation_state),
            .dragging_out = dragging_out};
}

// Runs an action if it is enabled. Work on the viewer's own state is done here, while anything
// needing a dialog, the clipboard or another window comes back as an outcome for the caller. A
// disabled action is reported as handled and has no effect beyond closing the menu.
KeyOutcome ImageViewer::run_action(ViewerAction action, bool dialog_open, bool dragging_out) {
    if (action != ViewerAction::More) presentation_.more_menu_open = false;
    if (!is_action_enabled(action_facts(dialog_open, dragging_out), action)) return KeyOutcome::Handled;
    const float centre_x = static_cast<float>(area_.x) + static_cast<float>(area_.width) / 2;
    const float centre_y = static_cast<float>(area_.y) + static_cast<float>(area_.height) / 2;
    const auto play = [this](PlayControl control) {
        if (!presentation_.animated) return KeyOutcome::Handled;
        worker_->submit(PlayRequest{navigation_.generation, control});
        return KeyOutcome::Handled;
    };
    using enum ViewerAction;
    switch (action) {
    case Open: return KeyOutcome::ChooseImage;
    case Recent: recent_.toggle(); return KeyOutcome::Handled;
    case Previous: case Next:
        // There is no neighbour at either end of the listing, and the step then does nothing.
        if (auto target = navigation_.neighbour(action == Next ? +1 : -1)) open_path(*target, false);
        return KeyOutcome::Handled;
    case Fit:
        presentation_.fit_to_window = true;
        relayout();
        return KeyOutcome::Handled;
    // 100 %: one source pixel per device pixel, a sampled preview's too.
    case ActualSize: return zoom_view(source_per_pixel(), centre_x, centre_y), KeyOutcome::Handled;
    case RotateLeft: return rotate(-1), KeyOutcome::Handled;
    case RotateRight: return rotate(+1), KeyOutcome::Handled;
    case PixelGrid: presentation_.pixel_grid = !presentation_.pixel_grid; return KeyOutcome::Handled;
    case PickColor:
        presentation_.pick_mode = !presentation_.pick_mode;
        sample_hover_colour();
        return KeyOutcome::Handled;
    case Edit: return KeyOutcome::EditFile;
    case Crop: return KeyOutcome::CropFile;
    case Pin: return KeyOutcome::PinFile;
    case Copy: return KeyOutcome::CopyImage;
    case DragFile: return KeyOutcome::DragFile;
    case More: presentation_.more_menu_open = !presentation_.more_menu_open; return KeyOutcome::Handled;
    case Properties: presentation_.properties_open = !presentation_.properties_open; return KeyOutcome::Handled;
    case CopyPath: return KeyOutcome::CopyPath;
    case CopyFile: return KeyOutcome::CopyFile;
    case Reveal: return KeyOutcome::Reveal;
    case Rename: return KeyOutcome::Rename;
    case Recycle: return KeyOutcome::ConfirmRecycle;
    case Retry:
        // Navigation is reset so the folder is listed again, picking up files added or removed
        // since.
        if (navigation_.path) open_path(*navigation_.path, true);
        return KeyOutcome::Handled;
    case CancelLoad:
        if (std::holds_alternative<ViewerLoading>(mode_) && !mutation_) {
            // The late delivery carries the old generation and is dropped.
            ++navigation_.generation;
            worker_->cancel_load();
            mode_ = ViewerFailed{{"已取消加载", "Loading canceled"}};
        }
        return KeyOutcome::Handled;
    case BrowsePages:
        // Names page 0 explicitly; without a page number the load is free to choose the entry to
        // show first.
        if (navigation_.path) open_path(*navigation_.path, false, 0);
        return KeyOutcome::Handled;
    // The worker answers with the state it reached; until then the toolbar shows the one asked.
    case PlayPause:
        if (!presentation_.animated) return KeyOutcome::Handled;
        if (animation_running(presentation_.animation_state)) {
            // Pausing is shown at once. Playing leaves the state alone until the worker reports
            // it.
            presentation_.animation_state = AnimationState::Paused;
            return play(PlayControl::Pause);
        }
        return play(PlayControl::Play);
    case NextFrame: return play(PlayControl::Step);
    case Restart: return play(PlayControl::Restart);
    case Continue: return play(PlayControl::Continue);
    case Tools: return KeyOutcome::ToolsFile;
    case Ocr: return KeyOutcome::OcrFile;
    case FullScreen: return KeyOutcome::FullScreen;
    case SvgRasterSize: return svg_size_offered() ? KeyOutcome::SvgSize : KeyOutcome::Handled;
    }
    return KeyOutcome::Handled;
}

KeyOutcome ImageViewer::handle_key(const ui::KeyDownEvent& key) {
    const std::string& k = key.key;
    const ui::Modifiers& m = key.modifiers;
    // These keys act once per press, so holding one does not flip a toggle back and forth or
    // repeat a deletion. Arrows, paging and zoom are absent and do repeat while held.
    static constexpr std::string_view kNoRepeat[] = {"escape", "f11", "e", "o", "space", "r", "i", "c", "x", "p", "g", "k", "delete", "f2"};
    if (key.is_repeat && std::ranges::find(kNoRepeat, k) != std::end(kNoRepeat)) return KeyOutcome::Ignored;
    const float centre_x = static_cast<float>(area_.x) + static_cast<float>(area_.width) / 2;
    const float centre_y = static_cast<float>(area_.y) + static_cast<float>(area_.height) / 2;
    const auto step_to = [this](std::optional<std::filesystem::path> target) {
        if (target) open_path(*target, false);
        return KeyOutcome::Handled;
    };
    // A key whose action may not run now is not the viewer's.
    const auto act = [this](ViewerAction action) {
        return is_action_enabled(action_facts(), action) ? run_action(action) : KeyOutcome::Ignored;
    };
    // An open recent list gets its keys first, so that Up, Down, Home, End, Enter and Escape move
    // in or leave the list. Other keys come back empty and keep their usual meaning below.
    if (recent_.is_open() && plain(m) && !m.shift)
        if (auto outcome = recent_key(k)) return *outcome;
    if (ctrl(m) && !m.shift && k == "r") return act(ViewerAction::Recent);
    if (plain(m)) {
        if (k == "i") return act(ViewerAction::Properties);
        if (k == "g") return act(ViewerAction::PixelGrid);
        if (k == "k") return act(ViewerAction::PickColor);
        // In pick mode C copies the sampled colour; with no sample it is still consumed.
        if (k == "c" && presentation_.pick_mode)
            return presentation_.hover_sample ? KeyOutcome::CopyColour : KeyOutcome::Handled;
        if (k == "bracketleft") return rotate(-1), KeyOutcome::Handled;
        if (k == "bracketright") return rotate(+1), KeyOutcome::Handled;
        // The playback keys count only for an animation; for a still image they fall through and
        // end as ignored.
        if (k == "space" && presentation_.animated) return act(ViewerAction::PlayPause);
        if (k == "period" && presentation_.animated) return act(ViewerAction::NextFrame);
        if (k == "r" && presentation_.animated) return act(ViewerAction::Restart);
        if (k == "enter" && presentation_.animated) return act(ViewerAction::Continue);
        if (k == "o") return act(ViewerAction::Ocr);
        if (k == "f11") return act(ViewerAction::FullScreen);
        if (k == "pageup" || k == "left") return step_to(navigation_.neighbour(-1));
        if (k == "pagedown" || k == "right") return step_to(navigation_.neighbour(+1));
        if (k == "home") return step_to(navigation_.end(false));
        if (k == "end") return step_to(navigation_.end(true));
        if (k == "delete") return act(ViewerAction::Recycle);
        if (k == "f5") return act(ViewerAction::Retry);
        if (k == "p") return act(ViewerAction::Pin);
        if (k == "f2") return act(ViewerAction::Rename);
        if (k == "e") return act(ViewerAction::Edit);
        if (k == "x") return act(ViewerAction::Crop);
        // Each press undoes one thing, in this order: the menu, a running load, the properties
        // panel, and then the viewer itself.
        if (k == "escape") {
            if (presentation_.more_menu_open) {
                presentation_.more_menu_open = false;
                return KeyOutcome::Handled;
            }
            if (std::holds_alternative<ViewerLoading>(mode_) && !mutation_) return run_action(ViewerAction::CancelLoad);
            if (presentation_.properties_open) {
                presentation_.properties_open = false;
                return KeyOutcome::Handled;
            }
            return KeyOutcome::Close;
        }
    }
    if (ctrl(m) && !m.shift && k == "o") return act(ViewerAction::Open);
    // Tested before plain Ctrl+C, whose condition does not exclude Shift and would take this
    // combination too.
    if (ctrl(m) && k == "c" && m.shift && navigation_.path) return KeyOutcome::CopyPath;
    if (ctrl(m) && k == "c" && presentation_.pixels) {
        // pixels is set only together with an image, so the image needs no test of its own here.
        if (!presentation_.image->preview) return KeyOutcome::CopyImage;
        presentation_.notice = core::BilingualText{"采样预览不能复制像素", "A sampled preview's pixels cannot be copied"};
        return KeyOutcome::Handled;
    }
    if (ctrl(m) && (k == "pageup" || k == "pagedown") && presentation_.image && presentation_.image->pages) {
        page_step(k == "pageup" ? -1 : +1);
        return KeyOutcome::Handled;
    }
    if (plain(m) || ctrl(m)) {
        if (k == "0") return run_action(ViewerAction::Fit);
        if (k == "1") return run_action(ViewerAction::ActualSize);
        // Each press scales by 1.2 about the middle of the area, so one press in and one out
        // return to the same zoom unless a limit stops one of them.
        if (k == "equal" || k == "plus") return zoom_view(presentation_.view.zoom * 1.2f, centre_x, centre_y), KeyOutcome::Handled;
        if (k == "minus") return zoom_view(presentation_.view.zoom / 1.2f, centre_x, centre_y), KeyOutcome::Handled;
    }
    return KeyOutcome::Ignored;
}

// The zoom relative to the source rather than the preview. A 2000-pixel preview of an 8000-pixel
// source at zoom 4 gives 4 * 2000 / 8000 = 1, shown as 100%.
double ImageViewer::source_zoom() const {
    const double zoom = presentation_.view.zoom;
    if (!presentation_.image || !presentation_.image->preview) return zoom;
    // A sampled preview's pixels stand for several of the source's.
    return zoom * presentation_.image->decoded.width / presentation_.image->preview->displayed_size().first;
}

// Home and End pass the largest possible steps and rely on move_selection to stop at the ends of
// the list. An empty result means the key is not one of the list's.
std::optional<KeyOutcome> ImageViewer::recent_key(const std::string& key) {
    if (key == "up") recent_.move_selection(-1);
    else if (key == "down") recent_.move_selection(+1);
    else if (key == "home") recent_.move_selection(std::numeric_limits<std::int64_t>::min());
    else if (key == "end") recent_.move_selection(std::numeric_limits<std::int64_t>::max());
    else if (key == "escape") recent_.close();
    else if (key == "enter") {
        if (auto path = recent_.selected_path()) open_path(*path, true);
    } else {
        return std::nullopt;
    }
    return KeyOutcome::Handled;
}

bool ImageViewer::svg_size_offered() const {
    return presentation_.image && presentation_.image->decoded.source_format == image::ImageSourceFormat::Svg &&
           is_action_enabled(action_facts(), ViewerAction::SvgRasterSize);
}

// Draws the shown SVG again at a chosen size, provided the path, identity and generation noted by
// the caller still describe it. A choice made for an earlier image returns false and changes
// nothing.
bool ImageViewer::rasterize_svg_at(image::SvgRasterSize size, const std::filesystem::path& path,
                                   const core::FileIdentity& identity, std::uint64_t generation) {
    const bool same = !std::holds_alternative<ViewerLoading>(mode_) && generation == navigation_.generation &&
                      navigation_.path == path && presentation_.image && presentation_.image->identity == identity &&
                      presentation_.image->decoded.source_format == image::ImageSourceFormat::Svg;
    if (!same) return false;
    recent_.close();
    last_prefetch_.reset();
    // Loads directly instead of through open_path, because only this call can pass the size on.
    // The folder is not listed again.
    submit_load(path, false, std::nullopt, size);
    return true;
}

bool ImageViewer::hover_recent(std::size_t row) {
    const std::size_t before = recent_.selected();
    recent_.select(row);
    // Tells the caller whether the highlight moved, so hovering within one row needs no redraw.
    return recent_.selected() != before;
}

void ImageViewer::open_recent(std::size_t row) {
    recent_.close();
    // The row is tested against the current entries, which may be fewer than when it was drawn.
    if (row < recent_.entries().size()) open_path(recent_.entries()[row], true);
}

// Joins the position in the folder and the file name with one of three parts: the failure, the
// loading text, or the image's size and zoom. The colour sample and any notice come last.
// Dimensions are the source's own, even when a preview is shown.
std::string ImageViewer::status_text() const {
    std::string line = navigation_.position_text();
    if (navigation_.path) line += "  ·  " + navigation_.path->filename().string();
    if (const auto* failed = std::get_if<ViewerFailed>(&mode_)) {
        line += "  ·  " + settings::pick_ui_text_pair(failed->message);
    } else if (std::holds_alternative<ViewerLoading>(mode_)) {
        line += "  ·  " + std::string(settings::pick_ui_text("加载中…", "Loading…"));
    } else if (presentation_.image) {
        const auto& d = presentation_.image->decoded;
        const auto [w, h] = presentation_.image->preview ? presentation_.image->preview->displayed_size()
                                                         : std::pair{d.width, d.height};
        line += fmt::format("  ·  {} × {}  ·  {:.0f}%", w, h, std::round(source_zoom() * 100.0));
        if (presentation_.image->pages)
            line += fmt::format("  ·  {} {} / {}", settings::pick_ui_text("页", "page"), presentation_.image->page_index + 1,
                                presentation_.image->pages->count());
    }
    if (const auto& sample = presentation_.hover_sample) {
        line += settings::ui_language_is_english()
                    ? fmt::format(" · Preview RGB {} · Source({},{}) · C to copy", format_color_hex(*sample), sample->source_x,
                                  sample->source_y)
                    : fmt::format(" · 预览合成 {} · 归一源({},{}) · C复制", format_color_hex(*sample), sample->source_x,
                                  sample->source_y);
    } else if (presentation_.pick_mode) {
        line += settings::pick_ui_text(" · 预览合成RGB（含透明背景）· 悬停取色", " · Preview RGB (includes background) · Hover to sample");
    }
    if (presentation_.notice) line += "  ·  " + settings::pick_ui_text_pair(*presentation_.notice);
    return line;
}

void ImageViewer::refresh_strip(float width) {
    // Thumbnails wait while anything the user is looking at is still on its way.
    const bool busy = !std::holds_alternative<ViewerShowing>(mode_) || mutation_ || presentation_.region_pending ||
                      presentation_.turns != presentation_.target_turns;
    if (busy) {
        // The strip forgets its outstanding request as the worker's queue is cleared; otherwise it
        // could go on waiting for thumbnails that will not come.
        strip_.forget_request();
        worker_->clear_thumbnails();
        return;
    }
    if (!navigation_.folder) return;
    auto wanted = strip_.refresh(*navigation_.folder, width, navigation_.generation, resident_bytes(), presentation_.thumbnail);
    // The strip's current revision travels with the request and returns in each delivery, where
    // poll hands it back to the strip.
    if (wanted && !wanted->empty())
        worker_->submit(ThumbnailRequest{navigation_.generation, strip_.revision(), std::move(*wanted), resident_bytes()});
}

void ImageViewer::open_folder_index(std::uint64_t index, std::uint64_t generation) {
    // An index means something only within the listing it was drawn from, so a stale generation or
    // an index past the end is ignored.
    if (generation != navigation_.generation || !navigation_.folder || index >= navigation_.folder->paths.size()) return;
    if (index == navigation_.folder->current) return;
    open_path(navigation_.folder->paths[index], false);
}

void ImageViewer::hover(std::optional<std::pair<float, float>> point) {
    presentation_.hover_point = point;
    sample_hover_colour();
}

// Reads the colour under the pointer again. It is called after changes to the view, the pixels or
// the pointer, and clears the old sample first so that no early return leaves a colour from
// another place on show.
void ImageViewer::sample_hover_colour() {
    presentation_.hover_sample.reset();
    const auto& shown = presentation_;
    if (!shown.pick_mode || !shown.hover_point || !shows_full_pixels() || !shown.pixels) return;
    const auto& d = shown.image->decoded;
    if (!check_rotation_size(d.width, d.height, shown.turns)) return;
    // Passes the unrotated sides along with the turns, so that the sample can name its position in
    // the upright source while reading the turned pixels.
    presentation_.hover_sample = sample_pixel_at(*shown.pixels, d.width, d.height, shown.turns, shown.view, area_,
                                                 shown.hover_point->first, shown.hover_point->second, kViewerBackdrop);
}

// Collects the panel's facts from the current state. The image is lent as a plain pointer, which
// is enough because presentation_ keeps it alive until the rows are built.
std::vector<PropertyRow> ImageViewer::property_rows() const {
    PropertySource source{.path = navigation_.path, .turns = presentation_.turns};
    if (presentation_.image) {
        source.image = &presentation_.image->decoded;
        source.file_size = presentation_.image->file_size;
        if (const auto& pages = presentation_.image->pages)
            source.pages = ShownPages{pages->kind(), pages->count(), presentation_.image->page_index,
                                      presentation_.image->decoded.width, presentation_.image->decoded.height};
        // Without a frame the animation stays empty, which the row builder shows as loading for a
        // GIF.
        if (presentation_.frame) {
            source.animation = presentation_.frame;
        }
    }
    return build_property_rows(source);
}

}  // namespace brivanta::viewer
