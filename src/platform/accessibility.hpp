#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "platform/types.hpp"

// Other programs' accessibility trees: the design's UI Automation client. The design speaks in
// UI Automation control type ids, so the elements carry those; the X11 implementation reads AT-SPI 2
// and maps each role to the id of the control that plays it. Every call into another process is
// bounded by the time-out the client was opened with.
namespace brivanta::platform {

// UI Automation control type ids, the vocabulary of the hover query. Only the ids the queries tell
// apart are named; the rest read as `other`.
enum class ControlType : std::int32_t {
    other = 0,
    button = 50000,
    check_box = 50002,
    combo_box = 50003,
    edit = 50004,
    hyperlink = 50005,
    image = 50006,
    list_item = 50007,
    list = 50008,
    menu = 50009,
    menu_bar = 50010,
    menu_item = 50011,
    progress_bar = 50012,
    radio_button = 50013,
    scroll_bar = 50014,
    slider = 50015,
    spinner = 50016,
    status_bar = 50017,
    tab = 50018,
    tab_item = 50019,
    text = 50020,
    tool_bar = 50021,
    tool_tip = 50022,
    tree = 50023,
    tree_item = 50024,
    custom = 50025,
    group = 50026,
    thumb = 50027,
    data_grid = 50028,
    data_item = 50029,
    document = 50030,
    split_button = 50031,
    window = 50032,
    pane = 50033,
    header = 50034,
    header_item = 50035,
    table = 50036,
    title_bar = 50037,
    separator = 50038,
};

// An element of another program's tree. Copies share it; `key` tells two handles of one element
// apart from handles of different elements (the design compares COM identities).
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;
    virtual const std::string& key() const = 0;
};
using AccessibleRef = std::shared_ptr<const AccessibleElement>;

// What one read tells about an element, in screen pixels.
struct AccessibleInfo {
    AccessibleRef element;
    PhysicalRect extents;
    ControlType type = ControlType::other;
    std::uint32_t process_id = 0;
    bool offscreen = false;  // not showing
    bool selected = false;   // a selected tab, list or tree item
    bool password = false;   // a field whose text is never handed out
};

// An element read afresh with its direct children (the design's BuildUpdatedCache of the element
// and its children). `child_count` is how many the element has; `children` holds at most the
// number asked for, and stops short once `deadline` passes (each child costs calls of its own).
struct AccessibleFamily {
    AccessibleInfo self;
    std::int64_t child_count = 0;
    std::vector<AccessibleInfo> children;
};

// One line of an element's text: character offsets [start, end) and its characters, the line
// break included when the text has one.
struct AccessibleTextLine {
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::string text;
    friend bool operator==(const AccessibleTextLine&, const AccessibleTextLine&) = default;
};

class Accessibility {
public:
    virtual ~Accessibility() = default;

    // The root element of a top-level window (the design's ElementFromHandle): the application of
    // `process_id` whose frame lies on `frame` (screen pixels, the window manager's frame
    // included). Fails when no application or frame matches.
    virtual core::Result<AccessibleInfo> window_element(NativeWindow window, std::uint32_t process_id,
                                                        const PhysicalRect& frame) = 0;

    virtual core::Result<AccessibleFamily> read_family(const AccessibleRef& element, std::size_t max_children,
                                                       std::chrono::steady_clock::time_point deadline) = 0;

    // The element's whole text, at most `max_characters` of it: its editable or displayed text
    // unless that is blank, else its value, else nothing. A password field yields nothing.
    virtual core::Result<std::optional<std::string>> element_text(const AccessibleRef& element,
                                                                  std::size_t max_characters) = 0;

    // The element's text by lines (the design's TextPattern). Whether it offers one; a password
    // field offers none.
    virtual core::Result<bool> has_text_lines(const AccessibleRef& element) = 0;
    // The line under a screen point: the line of the character there, or of the nearest caret
    // position the application reports; none when it reports none.
    virtual core::Result<std::optional<AccessibleTextLine>> text_line_at_point(const AccessibleRef& element,
                                                                               std::int32_t x, std::int32_t y) = 0;
    // The line after `line`; none at the end of the text.
    virtual core::Result<std::optional<AccessibleTextLine>> next_text_line(const AccessibleRef& element,
                                                                           const AccessibleTextLine& line) = 0;
    // The caret offset at a screen point, as the application places it; none when it reports none.
    virtual core::Result<std::optional<std::int32_t>> text_offset_at_point(const AccessibleRef& element,
                                                                           std::int32_t x, std::int32_t y) = 0;
    // Where characters [start, end) lie on screen; none when the application gives no extents.
    virtual core::Result<std::optional<PhysicalRect>> text_range_extents(const AccessibleRef& element,
                                                                         std::int32_t start, std::int32_t end) = 0;
    // The element's value text (the design's ValuePattern); none without one. A password field
    // yields nothing.
    virtual core::Result<std::optional<std::string>> element_value(const AccessibleRef& element) = 0;
};

// The text of a failed accessibility call: "AT-SPI <call> 失败（<library code>）".
core::Error accessibility_error(std::string_view call, std::string_view code);

// A client whose every cross-process call gives up after `timeout` (the design's
// create_ui_automation). Fails with "AT-SPI <call> 失败（<code>）" when the accessibility bus
// cannot be reached.
core::Result<std::unique_ptr<Accessibility>> open_accessibility(std::chrono::milliseconds timeout);

}  // namespace brivanta::platform
