/*
 * Works out the rectangle and the title of a new image editor window. Width and height are fitted
 * separately, each from the picture's logical size, and the result is then centred on the display.
 */
#include "capture_window/image_editor_frame.hpp"

#include <algorithm>
#include <cmath>

#include "settings/ui_language.hpp"

namespace brivanta::capture_window {

namespace {

constexpr double kWidthMargin = 160;
constexpr double kHeightMargin = 220;
constexpr double kDisplayShare = 0.86;
constexpr double kMinWidth = 860;
constexpr double kMinHeight = 600;
constexpr EditorFrame kAssumedDisplay{0, 0, 1440, 900};

// The picture's side with its margin, within `limit`, never below the smaller of `limit` and the
// minimum; a side that does not compute gives the limit.
double fitted_side(double picture, double margin, double limit, double minimum) {
    // With a limit of 1238.4 (86 % of 1440), a picture 1000 wide gives 1160, one 400 wide is
    // raised to 860 and one 3000 wide stops at 1238.4. NaN is tested apart because std::min would
    // return it.
    const double wanted = picture + margin;
    const double capped = std::isnan(wanted) ? limit : std::min(wanted, limit);
    return std::max(capped, std::min(limit, minimum));
}

}  // namespace

EditorFrame default_image_editor_frame(std::uint32_t image_width, std::uint32_t image_height,
                                       const std::optional<EditorFrame>& display, double dpi) {
    // A DPI under 96 counts as 96, so a picture is never taken as larger than its pixels.
    const double scale = std::max(dpi / 96.0, 1.0);
    const EditorFrame screen = display.value_or(kAssumedDisplay);
    const double limit_width = kDisplayShare * screen.width;
    const double limit_height = kDisplayShare * screen.height;
    EditorFrame frame;
    frame.width = fitted_side(image_width / scale, kWidthMargin, limit_width, kMinWidth);
    frame.height = fitted_side(image_height / scale, kHeightMargin, limit_height, kMinHeight);
    // The display's own origin is added, so centring also holds for one that does not start at 0,
    // 0.
    frame.x = screen.x + (screen.width - frame.width) / 2;
    frame.y = screen.y + (screen.height - frame.height) / 2;
    return frame;
}

std::string image_editor_title(const std::optional<std::filesystem::path>& source) {
    const std::string suffix{settings::pick_ui_text("Lumetra · 图片编辑", "Lumetra · Image editor")};
    const std::string name = source ? source->filename().string() : std::string{};
    return name.empty() ? suffix : name + " - " + suffix;
}

}  // namespace brivanta::capture_window
