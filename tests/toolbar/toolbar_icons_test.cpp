#include <gtest/gtest.h>

#include <QByteArray>
#include <QSvgRenderer>

#include "support/offscreen_qt.hpp"
#include "toolbar/toolbar_icons.hpp"

namespace brivanta::toolbar {
namespace {

// Every icon the toolbar can name is in the compiled-in set and parses as SVG on the icon grid.
TEST(ToolbarIcons, EveryIconResolvesToAnSvgThatParses) {
    testing::start_offscreen_qt();
    const auto source = embedded_icons();
    for (std::uint8_t i = 0; i < kToolbarIconCount; ++i) {
        const auto path = toolbar_icon_path(ToolbarIcon{i});
        SCOPED_TRACE(path);
        const auto svg = source(path);
        ASSERT_TRUE(svg);
        ASSERT_FALSE(svg->empty());
        QSvgRenderer renderer(QByteArray::fromStdString(*svg));
        EXPECT_TRUE(renderer.isValid());
        EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 24, 24));
    }
}

TEST(ToolbarIcons, EmbeddedSourceHasNothingForAPathOutsideTheSet) {
    const auto source = embedded_icons();
    EXPECT_FALSE(source("icons/no-such-icon.svg"));
    EXPECT_FALSE(source("icons/CLOSE.svg"));
}

}  // namespace
}  // namespace brivanta::toolbar
