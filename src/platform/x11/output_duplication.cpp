#include "platform/output_duplication.hpp"

#include <xcb/damage.h>

#include "core/time.hpp"
#include "platform/x11/connection.hpp"

namespace brivanta::platform {

using core::Error;
using x11::Connection;
using x11::own;

namespace {

// Copies on X11 are complete when the reply has arrived, so the completion point is passed at
// once; a lost display connection is the lost device.
class X11CaptureDevice final : public CaptureDevice {
public:
    explicit X11CaptureDevice(Connection& connection) : connection_(connection) {}
    void issue_completion_point() override {}
    Result<bool> poll_completion() override { return true; }
    Result<void> check_device() override { return connection_.check_alive(); }

private:
    Connection& connection_;
};

// Change tracking: a Damage object on the root of a connection of its own (so no other code on
// the thread reads its events). No damage since the last frame means no new frame.
class X11OutputDuplication final : public OutputDuplication {
public:
    static Result<std::unique_ptr<X11OutputDuplication>> create(PhysicalRect rect) {
        BRIVANTA_TRY(auto connection, Connection::open());
        auto owned = std::make_unique<Connection>(std::move(connection));
        auto version = own(xcb_damage_query_version_reply(
            owned->raw(), xcb_damage_query_version(owned->raw(), XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        if (!version) {
            return Error::unavailable({"X 显示不支持 Damage 扩展，无法连续采集",
                                       "The X display has no Damage extension; continuous capture is unavailable"});
        }
        const xcb_damage_damage_t damage = xcb_generate_id(owned->raw());
        xcb_damage_create(owned->raw(), damage, owned->root(), XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        owned->sync();
        return std::unique_ptr<X11OutputDuplication>(new X11OutputDuplication(std::move(owned), damage, rect));
    }

    ~X11OutputDuplication() override {
        xcb_damage_destroy(connection_->raw(), damage_);
        xcb_flush(connection_->raw());
    }

    PhysicalRect desktop_rect() const override { return rect_; }

    Result<std::optional<DuplicatedFrame>> acquire_next_frame(std::uint32_t /*timeout_ms*/) override {
        if (holding_) return Error::internal("上一帧尚未归还");
        BRIVANTA_TRY_VOID(connection_->check_alive());
        bool damaged = first_;
        first_ = false;
        while (auto event = own(xcb_poll_for_event(connection_->raw()))) {
            if ((event->response_type & 0x7f) == damage_event_base()) damaged = true;
        }
        if (!damaged) return std::optional<DuplicatedFrame>{};
        // Clear the damage before copying: changes during the copy report a new frame next time.
        xcb_damage_subtract(connection_->raw(), damage_, XCB_NONE, XCB_NONE);
        xcb_flush(connection_->raw());
        BRIVANTA_TRY(auto snapshot, snapshot_screen_rect(rect_));
        holding_ = true;
        return std::optional<DuplicatedFrame>{DuplicatedFrame{core::qpc_now(), std::move(snapshot)}};
    }

    Result<void> release_frame() override {
        holding_ = false;
        return core::ok();
    }

    CaptureDevice& device() override { return device_; }

private:
    X11OutputDuplication(std::unique_ptr<Connection> connection, xcb_damage_damage_t damage, PhysicalRect rect)
        : connection_(std::move(connection)), damage_(damage), rect_(rect), device_(*connection_) {}

    std::uint8_t damage_event_base() {
        const auto* extension = xcb_get_extension_data(connection_->raw(), &xcb_damage_id);
        return static_cast<std::uint8_t>(extension->first_event + XCB_DAMAGE_NOTIFY);
    }

    std::unique_ptr<Connection> connection_;
    xcb_damage_damage_t damage_;
    PhysicalRect rect_;
    X11CaptureDevice device_;
    bool first_ = true;
    bool holding_ = false;
};

}  // namespace

Result<std::unique_ptr<OutputDuplication>> duplicate_output(PhysicalRect rect) {
    BRIVANTA_TRY(auto duplication, X11OutputDuplication::create(rect));
    return std::unique_ptr<OutputDuplication>(std::move(duplication));
}

}  // namespace brivanta::platform
