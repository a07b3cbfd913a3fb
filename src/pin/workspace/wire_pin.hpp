#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pin/processing_history.hpp"
#include "pin/raster_document.hpp"
#include "pin/text_document.hpp"
#include "pin/wire_read.hpp"
#include "settings/stored_records.hpp"

namespace brivanta::pin {

// The pin window's rectangle in physical screen pixels.
struct WirePlacement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    friend bool operator==(const WirePlacement&, const WirePlacement&) = default;
};

// Window and image state. The image adjustments are the base part, stored as the last six keys
// in the order of `WireAdjustments`.
struct WireState : WireAdjustments {
    float zoom = 1.0f;
    std::uint8_t opacity = 255;
    bool locked = false;
    bool topmost = true;
    bool show_drop_shadow = true;
    bool thumbnail = false;
    float normal_zoom = 1.0f;
    friend bool operator==(const WireState&, const WireState&) = default;
};

inline const WireAdjustments& adjustments_of(const WireState& state) { return state; }

// Values stored on disk: append only.
enum class WindowSizing : std::uint8_t { general = 0, exact_capture = 1 };
inline constexpr std::array<std::string_view, 2> kWindowSizingNames{"general", "exact-capture"};

inline constexpr std::string_view kPinStatusActive = "active";
inline constexpr std::string_view kPinStatusClosed = "closed";

// The presentation frame as stored (the selection-finish style's stored keys).
using WirePresentationStyle = settings::StyleFields;

// One pin record. `status` stays text while read; the workspace refuses anything but "active"
// and "closed" ("贴图状态无效") when it converts and validates a workspace, so a record held in
// memory always has one of the two.
struct WirePin {
    std::string id;
    std::string group_id;
    std::string title;
    std::string status;
    bool hidden = false;
    bool click_through = false;
    WirePlacement placement;
    WindowSizing window_sizing = WindowSizing::general;
    WireState state;
    std::optional<std::string> image_file;
    std::optional<WireTextDocument> text_document;
    std::optional<WirePresentationStyle> presentation_style;
    std::optional<std::string> original_file;
    std::optional<WireRasterDocument> raster_document;
    std::optional<WireProcessingHistory> processing_history;
    std::uint64_t updated_ms = 0;
    friend bool operator==(const WirePin&, const WirePin&) = default;

    bool closed() const { return status == kPinStatusClosed; }
};
// The live form is the record itself (see docs/pin.md, "Pin workspace").
using PinRecord = WirePin;

struct WireGroup {
    std::string id;
    std::string name;
    friend bool operator==(const WireGroup&, const WireGroup&) = default;
};

// The whole workspace: the legacy "workspace.json", and the image every save reads back.
struct WireWorkspace {
    std::uint32_t version = 2;
    std::vector<WireGroup> groups;
    std::string current_group;
    bool restore_on_startup = true;
    std::vector<WirePin> pins;
    std::uint64_t revision = 0;
    friend bool operator==(const WireWorkspace&, const WireWorkspace&) = default;
};

constexpr auto describe(Type<WirePlacement>) {
    using P = WirePlacement;
    return record("WirePlacement", UnknownKeys::skip, field("x", &P::x), field("y", &P::y),
                  field("width", &P::width), field("height", &P::height));
}

constexpr auto describe(Type<WireState>) {
    using S = WireState;
    return record("WireState", UnknownKeys::skip, field("zoom", &S::zoom), field("opacity", &S::opacity),
                  field("locked", &S::locked), field("topmost", &S::topmost),
                  field("showDropShadow", &S::show_drop_shadow, Presence::defaulted),
                  field("thumbnail", &S::thumbnail), field("normalZoom", &S::normal_zoom), adjustment_fields());
}

constexpr auto describe(Type<WirePin>) {
    using P = WirePin;
    using Sizing = core::json::NamedEnum<WindowSizing, kWindowSizingNames>;
    using History = core::json::NonNull<core::json::Codec<WireProcessingHistory>>;
    return record("WirePin", UnknownKeys::skip, field("id", &P::id), field("groupId", &P::group_id),
                  field("title", &P::title), field("status", &P::status), field("hidden", &P::hidden),
                  field("clickThrough", &P::click_through, Presence::defaulted),
                  field("placement", &P::placement),
                  field<Sizing>("windowSizing", &P::window_sizing, Presence::defaulted),
                  field("state", &P::state), field("imageFile", &P::image_file, Presence::defaulted),
                  field("textDocument", &P::text_document, Presence::defaulted, Write::unless_empty),
                  field("presentationStyle", &P::presentation_style, Presence::defaulted, Write::unless_empty),
                  field("originalFile", &P::original_file, Presence::defaulted, Write::unless_empty),
                  field("rasterDocument", &P::raster_document, Presence::defaulted, Write::unless_empty),
                  field<History>("processingHistory", &P::processing_history, Presence::omissible,
                                 Write::unless_empty),
                  field("updatedMs", &P::updated_ms));
}

constexpr auto describe(Type<WireGroup>) {
    return record("WireGroup", UnknownKeys::skip, field("id", &WireGroup::id), field("name", &WireGroup::name));
}

constexpr auto describe(Type<WireWorkspace>) {
    using W = WireWorkspace;
    return record("WireWorkspace", UnknownKeys::skip, field("version", &W::version), field("groups", &W::groups),
                  field("currentGroup", &W::current_group),
                  field("restoreOnStartup", &W::restore_on_startup), field("pins", &W::pins),
                  field("revision", &W::revision));
}

// One whole `metadata_json` text: the record, then only whitespace.
WireReadResult<WirePin> read_wire_pin(std::string_view text);
std::string write_wire_pin(const WirePin& pin);

// One whole workspace text (the legacy file, a save's image).
WireReadResult<WireWorkspace> read_wire_workspace(std::string_view text);

}  // namespace brivanta::pin
