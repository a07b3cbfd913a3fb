/*
 * Gives session tests a fake desktop and a running capture of it. Grabs asked of DesktopCapturer
 * are cut from the shared PageDesktop, and the fixture starts a LongCaptureSession over that
 * capturer and waits in SetUp until the first frame is in. Tests then send requests and wait on
 * snapshots, and can stall the grabs of one area through `hold` and `held`.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "long_clip/long_capture_session.hpp"
#include "long_clip/long_document.hpp"
#include "long_clip/long_producer.hpp"
#include "long_clip/scrolled_page.hpp"

namespace brivanta::long_clip::testing {

// A still desktop of one page at (100, 0): a grab shows whatever part of the page the area
// covers, so moving the area along the page looks like scrolling it. Grabs of `held` wait while
// `hold` is set.
struct PageDesktop {
    ScrolledPage page = ScrolledPage::make(240, 900);
    std::atomic<bool> hold{false};
    // Not atomic, and read by a grab only once `hold` is seen set, so it must be given its value
    // before `hold` is raised.
    std::optional<core::DesktopRect> held;

    // No bounds are checked: the area must lie inside kPageDesktop. For kPageStartArea the first
    // row starts at byte (50 * 240 + 0) * 4 = 48,000.
    LongFrame crop(const core::DesktopRect& area) const {
        auto f = std::make_shared<image::BgraImage>();
        f->width = area.width;
        f->height = area.height;
        for (std::uint32_t y = 0; y < area.height; ++y) {
            const auto* row = page.pixels.data() +
                              ((static_cast<std::size_t>(area.y) + y) * page.width + static_cast<std::size_t>(area.x - 100)) * 4;
            f->pixels.insert(f->pixels.end(), row, row + static_cast<std::size_t>(area.width) * 4);
        }
        return f;
    }
};

struct DesktopCapturer final : LongCapturer {
    std::shared_ptr<PageDesktop> desktop;
    explicit DesktopCapturer(std::shared_ptr<PageDesktop> d) : desktop(std::move(d)) {}
    // A cancelled grab stops waiting but still returns its pixels, not an error.
    core::Result<LongFrame> grab(const core::DesktopRect& area, const LongCancelCheck& cancelled) override {
        while (desktop->hold && desktop->held == area && !(cancelled && cancelled())) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return desktop->crop(area);
    }
    CapturerStats stats() const override { return {}; }
    void release() override {}
    void configure(const core::DesktopRect&) override {}
};

inline constexpr core::DesktopRect kPageStartArea{100, 50, 160, 200};
inline constexpr core::DesktopRect kPageDesktop{100, 0, 240, 900};

// A session capturing `kPageStartArea` of the page desktop, its first frame in.
class PageDesktopCapture : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = LongCaptureSession::start(kPageStartArea, {std::chrono::milliseconds(20), {}}, {},
                                                 std::make_unique<DesktopCapturer>(desktop), kPageDesktop);
        ASSERT_TRUE(started);
        session.emplace(std::move(*started));
        ASSERT_TRUE(wait_until([](const LongSnapshot& s) { return s.phase == LongPhase::Capturing && s.height > 0; }));
    }
    // Runs before the members are destroyed, so no grab is left waiting on `hold` when the session
    // goes.
    void TearDown() override { desktop->hold = false; }

    template <class Done>
    bool wait_until(Done done) {
        for (int i = 0; i < 500; ++i) {
            if (done(session->snapshot())) return true;
            session->wait_for_update(std::chrono::milliseconds(10));
        }
        return false;
    }
    void pause() {
        session->request(LongRequest::pause);
        ASSERT_TRUE(wait_until([](const LongSnapshot& s) { return s.phase == LongPhase::Paused && !s.busy; }));
    }
    image::BgraImage composed() {
        const auto doc = session->document();
        EXPECT_TRUE(doc);
        auto image = compose_long_image(*doc);
        // EXPECT is used because ASSERT needs a void function; a failed compose gives an empty
        // image.
        EXPECT_TRUE(image);
        return image ? std::move(*image) : image::BgraImage{};
    }

    std::shared_ptr<PageDesktop> desktop = std::make_shared<PageDesktop>();
    // Declared after `desktop`, so it is destroyed first.
    std::optional<LongCaptureSession> session;
};

}  // namespace brivanta::long_clip::testing
