/*
 * Tests parse_xsettings on hand-built binary blocks. The builder appends header, entries and
 * values strictly in call order, and the tests pass its raw bytes to the parser. One test reads
 * values back by name; the other feeds damaged blocks that must be refused.
 */
#include "platform/xsettings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brivanta::platform {
namespace {

// Builds a little-endian settings block.
class Block {
public:
    // Byte order 0 means least significant byte first, and the other three bytes are unused. The
    // caller adds the serial and the entry count next.
    Block() { bytes_ = {0, 0, 0, 0}; }
    Block& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Block& u16(std::uint16_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    Block& text(const std::string& s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        // Pads to a multiple of four counted from the block's start: the 13 bytes of Net/ThemeName
        // get three zeros.
        while (bytes_.size() % 4)
            bytes_.push_back(0);
        return *this;
    }
    Block& entry(std::uint8_t type, const std::string& name) {
        bytes_.push_back(type);
        bytes_.push_back(0);
        u16(static_cast<std::uint16_t>(name.size()));
        text(name);
        return u32(0); // last change serial
    }
    std::vector<std::uint8_t> bytes_;
};

TEST(XSettings, ParsesIntegersStringsAndSkipsColours) {
    Block b;
    b.u32(7).u32(3);
    b.entry(1, "Net/ThemeName").u32(5).text("Adwai");
    // The 8 value bytes must be stepped over exactly, or the entry behind them is misread.
    b.entry(2, "Gtk/Color").u16(1).u16(2).u16(3).u16(4);
    b.entry(0, "Xft/DPI").u32(98304);
    auto settings = parse_xsettings(b.bytes_);
    ASSERT_TRUE(settings) << settings.error().message().en;
    EXPECT_EQ(std::get<std::string>(settings->at("Net/ThemeName")), "Adwai");
    EXPECT_EQ(std::get<std::int32_t>(settings->at("Xft/DPI")), 98304);
    EXPECT_FALSE(settings->contains("Gtk/Color"));
}

TEST(XSettings, RefusesTruncatedAndUnknownData) {
    Block whole;
    whole.u32(1).u32(1).entry(1, "Net/ThemeName").u32(4).text("Dark");
    // "Dark" needs no padding, so each prefix, 0 to 43 of 44 bytes, lacks required data.
    for (std::size_t cut = 0; cut < whole.bytes_.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<std::uint8_t> part(
            whole.bytes_.begin(), whole.bytes_.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(parse_xsettings(part));
    }
    Block unknown;
    unknown.u32(1).u32(1).entry(9, "X").u32(0);
    EXPECT_FALSE(parse_xsettings(unknown.bytes_));
    Block huge;
    // Claims a million entries but holds none.
    huge.u32(1).u32(1'000'000);
    EXPECT_FALSE(parse_xsettings(huge.bytes_));
}

} // namespace
} // namespace brivanta::platform
