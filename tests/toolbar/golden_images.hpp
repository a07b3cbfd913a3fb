#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "image/image_file_loading.hpp"
#include "image/png/save.hpp"
#include "ui/window.hpp"

namespace brivanta::toolbar {

// A read-back frame against tests/toolbar/golden/<name>.png. Text antialiasing may differ by a
// little between font builds, so a channel may be off by up to 40 on at most 0.5 % of the pixels,
// and the mean difference over all channels must stay under 1.5. LUMETRA_UPDATE_GOLDEN=1 writes
// the image instead.
inline void expect_matches_golden(const ui::ReadbackDone& frame, const std::string& name) {
    const auto path = std::filesystem::path(LUMETRA_TESTS_DIR) / "toolbar" / "golden" / (name + ".png");
    if (std::getenv("LUMETRA_UPDATE_GOLDEN")) {
        ASSERT_TRUE(image::save_png_file(frame.width, frame.height, frame.bgra, path)) << name;
        return;
    }
    auto golden = image::load_image_file(path);
    ASSERT_TRUE(golden) << name << ": " << golden.error().message().en;
    ASSERT_EQ(golden->width, frame.width) << name;
    ASSERT_EQ(golden->height, frame.height) << name;
    std::size_t off = 0;
    double total = 0;
    for (std::size_t i = 0; i < frame.bgra.size(); i += 4) {
        int worst = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int{frame.bgra[i + c]} - int{golden->pixels[i + c]});
            worst = std::max(worst, d);
            total += d;
        }
        if (worst > 40) ++off;
    }
    const double pixels = static_cast<double>(frame.bgra.size() / 4);
    EXPECT_LE(static_cast<double>(off), pixels * 0.005) << name;
    EXPECT_LT(total / (pixels * 3), 1.5) << name;
}

}  // namespace brivanta::toolbar
