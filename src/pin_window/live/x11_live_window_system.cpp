/*
 * Gives a live pin its view of the source window on X11, translating between the platform layer's
 * window calls and the live pin's own types. A query turns the window's state into facts, from
 * which live_source_status picks the status. Opening a reader wraps a mirror of the window in an
 * object that owns it and hands out size, pixels and damage. The two paths share no state, so
 * neither needs the other to run first.
 */
#include <algorithm>
#include <memory>
#include <utility>

#include "pin_window/live/live_pin_source.hpp"
#include "platform/window_mirror.hpp"

namespace brivanta::pin_window {
namespace {

// Negative extents become 0 before the unsigned cast; otherwise a width of -1 would turn into
// 4294967295.
DesktopRect desktop_rect(const platform::PhysicalRect& r) {
    return {r.x, r.y, static_cast<std::uint32_t>(std::max(r.width, 0)), static_cast<std::uint32_t>(std::max(r.height, 0))};
}

class MirrorReader final : public LiveWindowReader {
public:
    explicit MirrorReader(platform::WindowMirror mirror) : mirror_(std::move(mirror)) {}

    core::Result<core::Size<std::uint32_t>> size() override {
        BRIVANTA_TRY(const platform::PhysicalRect bounds, mirror_.size());
        return core::Size<std::uint32_t>{static_cast<std::uint32_t>(bounds.width),
                                         static_cast<std::uint32_t>(bounds.height)};
    }

    core::Result<image::BgraImage> read(const DesktopRect& area) override {
        BRIVANTA_TRY(platform::MirrorPixels pixels,
                     mirror_.read({area.x, area.y, static_cast<std::int32_t>(area.width),
                                   static_cast<std::int32_t>(area.height)}));
        // The size comes from the mirror's answer, not from the requested area.
        image::BgraImage image;
        image.pixels = std::move(pixels.pixels);
        image.width = pixels.width;
        image.height = pixels.height;
        return image;
    }

    bool take_damage() override { return mirror_.take_damage(); }
    int change_descriptor() const override { return mirror_.change_descriptor(); }

private:
    platform::WindowMirror mirror_;
};

class X11LiveWindowSystem final : public LiveWindowSystem {
public:
    LiveSourceState query(const LivePinSource& source) override {
        LiveSourceState state;
        const core::Result<platform::WindowSourceState> found = platform::query_window_source(source.window);
        LiveSourceFacts facts;
        if (found) {
            facts.exists = found->exists;
            // X can give a freed window id to a new client, so a matching id alone does not prove
            // it is the same window. The source's thread_id is compared with the X client id here.
            facts.same_owner = found->pid == source.process_id && found->client_id == source.thread_id;
            facts.cloaked = found->withdrawn;
            facts.minimized = found->minimized;
            facts.rects_readable = true;
            facts.client_width = found->client_rect.width;
            facts.client_height = found->client_rect.height;
        }
        state.status = live_source_status(facts);
        // The second test also guards the dereferences below: a failed query returns its status
        // with the rectangles left unset.
        if (state.status == LiveSourceStatus::closed || !found) return state;
        state.window_rect = desktop_rect(found->frame_rect);
        state.frame_rect = desktop_rect(found->client_rect);
        state.client_origin = {found->client_rect.x, found->client_rect.y};
        state.client_size = {std::max(found->client_rect.width, 0), std::max(found->client_rect.height, 0)};
        return state;
    }

    core::Result<std::unique_ptr<LiveWindowReader>> open_reader(const LivePinSource& source) override {
        BRIVANTA_TRY(platform::WindowMirror mirror, platform::WindowMirror::open(source.window));
        return std::unique_ptr<LiveWindowReader>(std::make_unique<MirrorReader>(std::move(mirror)));
    }
};

}  // namespace

LiveWindowSystem& x11_live_window_system() {
    static X11LiveWindowSystem system;
    return system;
}

}  // namespace brivanta::pin_window
