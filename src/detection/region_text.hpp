#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "detection/control_text.hpp"
#include "detection/selection_assist.hpp"

// The text lines applications expose for any selection, window by window, so that text can be
// taken from the programs themselves instead of recognised from pixels. Only what lies visibly
// inside the selection on the frozen picture is read (inside its window, under no window above it,
// whole lines only); password fields and everything below them are never read, and a block whose
// element or ancestors moved or changed identity while it was read is discarded. One query runs
// within 500 ms and 128 visited elements and keeps what it collected when that runs out.
namespace brivanta::detection {

struct RegionTextBlock {
    std::string text;                 // trimmed, never empty
    core::Rect<std::int32_t> rect;    // desktop-relative
    friend bool operator==(const RegionTextBlock&, const RegionTextBlock&) = default;
};

// The blocks of one query and their limits: 128 blocks, 128 lines read, 16384 UTF-16 units.
class RegionTextBlocks {
public:
    // Trims the text; a blank text or a repeat of a block (same text, same rectangle) adds nothing.
    // Fails with the total-limit text when the block does not fit.
    core::Result<void> push(std::string_view text, const core::Rect<std::int32_t>& rect);
    bool limits_reached() const;
    void count_line() { ++lines_read_; }
    // Drops every block added since the list held `count` blocks.
    void truncate(std::size_t count);

    std::size_t size() const { return blocks_.size(); }
    std::vector<RegionTextBlock> take() && { return std::move(blocks_); }

private:
    std::vector<RegionTextBlock> blocks_;
    std::vector<std::uint64_t> units_;  // per block, to restore the total on truncation
    std::uint64_t total_units_ = 0;
    std::uint64_t lines_read_ = 0;
};

// `targets` top window first; `selection` desktop-relative. Fails only when the selection does
// not fit the desktop or the accessibility client cannot be had; everything else cuts or skips
// parts of the walk.
core::Result<std::vector<RegionTextBlock>> read_region_text(const TextQueryContext& context,
                                                            const core::DesktopRect& desktop,
                                                            std::span<const WindowTarget> targets,
                                                            const core::Rect<std::int32_t>& selection);

// The same with a client of its own (250 ms per call), for the capture window's background job.
core::Result<std::vector<RegionTextBlock>> read_region_text(const core::DesktopRect& desktop,
                                                            std::span<const WindowTarget> targets,
                                                            const core::Rect<std::int32_t>& selection);

inline constexpr std::string_view kRegionTextTotalText = "区域正文达到总量上限";
inline constexpr std::string_view kRegionCursorStuckText = "区域正文 provider 行游标未前进";
inline constexpr std::string_view kAncestorChangedText = "文字块祖先身份、保护属性或位置已改变";

}  // namespace brivanta::detection
