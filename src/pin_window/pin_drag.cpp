/*
 * Carries images out of a pin and into it by drag and drop. On the way out,
 * write_pin_drag_out_file leaves a PNG on disk and returns its path and bytes, which
 * start_pin_drag_out then offers in a drag that blocks its caller. On the way in, an event filter
 * on the native window gathers local paths and posts them to open_dropped_files_as_pins, which
 * loads them in the background and opens them in a cascade. Both directions give up when the pin
 * is closing or has a background or output job, and both hold the background job themselves while
 * they run.
 */
#include "pin_window/pin_drag.hpp"

#include <unistd.h>

#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include <fmt/format.h>

#include "core/file_io/bounded_read.hpp"
#include "image/image_file_loading.hpp"
#include "image/png/save.hpp"
#include "pin_window/pin_opener.hpp"
#include "pin_window/pin_view.hpp"

namespace brivanta::pin_window {

namespace {

constexpr std::size_t kMaxDroppedFiles = 8;
constexpr std::int32_t kDropCascade = 24;
// The receiving program may get only a path and open it after the drop, so the file can't be
// removed when the drag ends; a later drag-out sweeps it.
constexpr auto kDragOutKept = std::chrono::hours(24);
// A drag-out PNG of the largest pin stays well under this.
constexpr std::uint64_t kDragOutBudget = 512ull << 20;

// The local files a drop carries (other URLs are no files of this machine).
std::vector<std::filesystem::path> local_files(const QMimeData* data) {
    std::vector<std::filesystem::path> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty()) continue;
        files.emplace_back(path.toStdString());
    }
    return files;
}

// Takes the drag and drop events of a pin window: files are accepted as a copy and handed to
// the pin on the UI thread's next turn.
class PinDropFilter final : public QObject {
public:
    // The window becomes the filter's QObject parent and deletes it, so the filter needs no other
    // owner.
    PinDropFilter(QWindow* window, std::weak_ptr<PinView> view, ui::App& app, ui::WindowHandle handle)
        : QObject(window), view_(std::move(view)), app_(app), handle_(handle) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        // A leave event carries no file list. Forgetting the offer here keeps a later drop from
        // using files of a drag that has moved away.
        if (type == QEvent::DragLeave) {
            offered_.clear();
            return true;
        }
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
            return QObject::eventFilter(watched, event);
        }
        // Qt derives the enter and move events from QDropEvent, so one cast serves all three
        // types.
        auto* drop = static_cast<QDropEvent*>(event);
        auto files = local_files(drop->mimeData());
        // Some sources answer the list while the drag moves but no longer at the drop itself:
        // the files the drag offered over this window stand.
        if (type == QEvent::Drop && files.empty()) files = std::exchange(offered_, {});
        // Even an empty list replaces the previous one: only the latest enter or move counts.
        if (type != QEvent::Drop) offered_ = files;
        if (files.empty()) {
            drop->ignore();
            return true;
        }
        // The action is set before accept() so that a source proposing a move is told "copy" and
        // keeps its original.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (type == QEvent::Drop) {
            // Pin and window may be gone when this task runs, so it carries a weak pointer and a
            // handle and looks both up again. It doesn't capture the filter itself, which dies
            // with the window.
            ui::spawn([view = view_, &app = app_, handle = handle_, files = std::move(files)]() mutable {
                auto live = view.lock();
                ui::Window* window = app.window(handle);
                if (live && window) open_dropped_files_as_pins(*live, *window, std::move(files));
            }).detach();
        }
        return true;
    }

private:
    std::weak_ptr<PinView> view_;
    ui::App& app_;
    ui::WindowHandle handle_;
    std::vector<std::filesystem::path> offered_;
};

using LoadedFile = core::Result<image::BgraImage>;

} // namespace

// The error_code overloads end the loop on a missing or unreadable folder instead of throwing.
// Each entry uses its own status_ec, so one bad file is skipped without stopping the sweep.
void sweep_pin_drag_out_files(const std::filesystem::path& folder, std::filesystem::file_time_type cutoff) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with("pin-drag-") || !name.ends_with(".png")) continue;
        std::error_code status_ec;
        // is_regular_file follows links, so a link to a plain file would pass without the second
        // test.
        if (!it->is_regular_file(status_ec) || it->is_symlink(status_ec)) continue;
        // On failure last_write_time returns the minimum time, which would look older than the
        // cutoff; testing status_ec first keeps that file.
        const auto changed = it->last_write_time(status_ec);
        if (status_ec || changed >= cutoff) continue;
        std::filesystem::remove(it->path(), status_ec);
    }
}

core::Result<PinDragFile> write_pin_drag_out_file(const std::filesystem::path& data_dir, const image::BgraImage& image) {
    const auto folder = data_dir / "drag-out";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return core::Error::io({"无法创建拖出文件夹：" + ec.message(), "Can't create the drag-out folder: " + ec.message()});
    }
    sweep_pin_drag_out_files(folder, std::filesystem::file_time_type::clock::now() - kDragOutKept);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // The process id separates programs sharing the folder, the nanoseconds separate drags of one
    // process. Prefix and suffix must match what the sweep looks for, or old files would pile up.
    const auto target = folder / fmt::format("pin-drag-{}-{}.png", ::getpid(), ns);
    BRIVANTA_TRY_VOID(image::save_png_file(image.width, image.height, image.pixels, target));
    // Reading the file back, rather than encoding again, makes the offered bytes the same PNG as
    // the offered file.
    BRIVANTA_TRY(auto bytes, core::read_file_bounded(target, {.budget_bytes = kDragOutBudget}));
    // The canonical path is absolute even when data_dir is relative. If it can't be resolved, the
    // path as built is used and the drag goes on.
    auto canonical = std::filesystem::canonical(target, ec);
    return PinDragFile{ec ? target : canonical, std::move(bytes)};
}

void start_pin_drag_out(PinView& view, ui::Window& window, PinDragFile file) {
    if (view.jobs().background() || view.jobs().output() || view.mode().is<PinClosing>()) return;
    // The button went up while the image was written: the gesture ended without a drag.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        view.show_status({});
        return;
    }
    // Set before exec, whose nested event loop still delivers events: a second drag or a drop on
    // this pin is then refused by the job checks.
    view.jobs().start_background();
    view.show_status({"拖出图片 · 松开放置，Esc 取消", "Dragging image · release to drop, Esc cancels"});
    window.release_pointer();

    // No delete is needed: setMimeData hands this object to the QDrag.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(file.path.string()))});
    data->setData("image/png", QByteArray(reinterpret_cast<const char*>(file.png.data()),
                                          static_cast<qsizetype>(file.png.size())));
    auto* drag = new QDrag(window.qwindow());
    drag->setMimeData(data);
    // The drag runs its own event loop until the drop, Esc or a release elsewhere; the pin may
    // close meanwhile, so it is reached again by handle afterwards.
    const auto keep = view.shared_from_this();
    const ui::WindowHandle handle = window.handle();
    ui::App& app = view.app();
    (void)drag->exec(Qt::CopyAction);
    drag->deleteLater();
    keep->jobs().end_background();
    // A drop and a cancelled drag both end silently.
    keep->status().clear();
    if (ui::Window* still = app.window(handle)) still->refresh();
}

std::vector<DroppedPinPlace> dropped_pin_places(const std::vector<std::filesystem::path>& paths, std::int32_t pin_x,
                                                std::int32_t pin_y) {
    std::vector<DroppedPinPlace> places;
    const std::size_t count = std::min(paths.size(), kMaxDroppedFiles);
    for (std::size_t i = 0; i < count; ++i) {
        // With the pin at (100, 50) the first file opens at (124, 74), the second at (148, 98) and
        // the eighth at (292, 242).
        const auto step = kDropCascade * static_cast<std::int32_t>(i + 1);
        places.push_back({paths[i], pin_x + step, pin_y + step});
    }
    return places;
}

void register_pin_drop_target(PinView& view, ui::Window& window) {
    QWindow* native = window.qwindow();
    // The view must already be held by a shared_ptr; otherwise weak_from_this is empty and
    // accepted drops open nothing.
    native->installEventFilter(new PinDropFilter(native, view.weak_from_this(), view.app(), window.handle()));
}

void open_dropped_files_as_pins(PinView& view, ui::Window& window, std::vector<std::filesystem::path> paths) {
    // The filter accepts files without looking at the pin's jobs, so a busy or closing pin lets
    // them go here, without a notice.
    if (view.jobs().background() || view.jobs().output() || view.mode().is<PinClosing>()) return;
    // Read before loading starts: moving the pin meanwhile doesn't shift the cascade.
    const auto bounds = window.physical_bounds();
    auto places = dropped_pin_places(paths, bounds.x, bounds.y);
    if (places.empty()) return;
    view.jobs().start_background();
    std::vector<std::filesystem::path> files;
    for (const auto& place : places) files.push_back(place.path);
    using Loaded = std::vector<LoadedFile>;
    window.spawn_background<Loaded>(
        [files]() {
            Loaded loaded;
            // Failed loads are stored too, so that loaded[i] still belongs to places[i].
            for (const auto& file : files) loaded.push_back(image::load_image_file(file));
            return loaded;
        },
        [weak = view.weak_from_this(), places](Loaded loaded, ui::Window& w) {
            auto live = weak.lock();
            if (!live) return;
            // The job ends and the old status is cleared before the loop, so that error notices
            // shown below are not wiped.
            live->jobs().end_background();
            live->status().clear();
            for (std::size_t i = 0; i < loaded.size(); ++i) {
                if (!loaded[i]) {
                    live->show_status(loaded[i].error().message());
                    continue;
                }
                PinOpenRequest open;
                open.image = std::make_shared<const image::BgraImage>(std::move(*loaded[i]));
                open.x = places[i].x;
                open.y = places[i].y;
                open.setup.source_file = places[i].path;
                if (auto opened = open_raster_pin_at_point(live->app(), std::move(open)); !opened) {
                    live->show_status(opened.error().message());
                }
            }
            w.refresh();
        }).detach();
}

} // namespace brivanta::pin_window
