#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../ui/display_fixture.hpp"
#include "support/language_scope.hpp"
#include "tools/single_tool_window.hpp"
#include "tools/tool_host.hpp"

namespace brivanta::tools {
namespace {

// Stands in for the barcode scanner the program's builder makes; it says which image it got.
class StandInBarcodeView final : public ToolView {
public:
    // Keeps just the width, which render puts into its text so a test can tell which image
    // arrived.
    explicit StandInBarcodeView(std::uint32_t width) : width_(width) {}
    ui::Element render(ui::Window&) override { return ui::text("barcodes of " + std::to_string(width_)); }
    bool tool_idle() const override { return true; }
    bool tool_close_requested(ui::Window&) override { return true; }
    ui::FocusHandle tool_focus() const override { return focus_; }

private:
    std::uint32_t width_;
    ui::FocusHandle focus_;
};

class SingleToolWindowTest : public ui::testing::UiDisplayTest {
protected:
    static std::shared_ptr<const image::BgraImage> image() {
        auto made = std::make_shared<image::BgraImage>();
        made->width = 37;
        made->height = 20;
        made->pixels.assign(std::size_t{37} * 20 * 4, 200);
        return made;
    }
    ::brivanta::testing::LanguageScope english_{settings::UiLanguage::english};
};

TEST_F(SingleToolWindowTest, TheBarcodeScannerIsOfferedWhereTheProgramLeftItsBuilder) {
    // Without a builder the switch offers split and measure, and a barcode request shows measure.
    auto plain = open_single_tool_window(*app_, settings::ToolKind::barcode, image(), {});
    ASSERT_TRUE(plain) << plain.error().message().en;
    EXPECT_FALSE(shows_text(*plain, "Read barcodes"));
    EXPECT_TRUE(shows_text(*plain, "Color & measure"));
    ASSERT_TRUE(app_->close_window(*plain));
    // The test waits until the application no longer knows the window, so text found later cannot
    // come from the first one.
    ASSERT_TRUE(wait_until([&] { return app_->window(*plain) == nullptr; }));

    app_->set_global(BarcodeViewBuilder{[](ui::Window&, std::shared_ptr<const image::BgraImage> source)
                                            -> core::Result<std::shared_ptr<ToolView>> {
        // The explicit conversion to the base pointer gives the Result the exact type it holds.
        return std::shared_ptr<ToolView>(std::make_shared<StandInBarcodeView>(source->width));
    }});
    auto offered = open_single_tool_window(*app_, settings::ToolKind::barcode, image(), {});
    ASSERT_TRUE(offered) << offered.error().message().en;
    EXPECT_EQ(app_->window(*offered)->title(), "Lumetra · Read barcodes");
    // The 37 shows that the image passed to the window reached the builder.
    EXPECT_TRUE(shows_text(*offered, "barcodes of 37"));
    for (const char* label : {"Split", "Color & measure", "Read barcodes"}) EXPECT_TRUE(shows_text(*offered, label)) << label;
}

}  // namespace
}  // namespace brivanta::tools
