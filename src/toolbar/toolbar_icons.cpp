/*
 * Maps icon numbers and tools to SVG asset paths and builds the elements that draw them. A tool
 * goes through tool_icon_id to an icon number, then to a name and a path, which an IconSource
 * turns into SVG text. The source is passed in by the caller, so drawing does not depend on the
 * embedded set, and a failed lookup still yields an element of the requested size.
 */
#include "toolbar/toolbar_icons.hpp"

#include <array>

#include "ui/box_model.hpp"
#include "ui/embedded_icons.hpp"

namespace brivanta::toolbar {
namespace {

// The position in this list is the icon number, which the constants in the icon namespace repeat:
// "undo" is entry 28, as is kUndo. Inserting a name in the middle would shift all later icons.
constexpr std::array<std::string_view, kToolbarIconCount> kNames{
    "crop", "cut", "selection-range", "reselect", "refresh", "edit", "pen", "rectangle", "ellipse", "triangle",
    "diamond", "star", "arrow", "polyline", "highlighter", "highlighter-rect", "text", "watermark", "serial", "mosaic",
    "blur", "mosaic-brush", "blur-brush", "local-fill", "spotlight", "eraser", "object-eraser", "lasso", "undo", "redo",
    "rotate-left", "rotate-right", "more", "theme", "save", "copy", "long-capture", "pause", "play", "auto-down",
    "auto-up", "auto-left", "auto-right", "axis-vertical", "axis-horizontal", "settings", "capture", "speed", "pin",
    "ocr", "ocr-translate", "table", "formula", "translate", "qr", "smart-mosaic", "confirm", "close", "grip", "move",
    "chevron", "chevron-up", "keyboard", "toolbar", "video", "record", "markup", "stop", "dot", "volume",
    "volume-mute", "history", "search", "filter", "shield", "fill-stroke", "fill-solid", "line-solid", "line-dash",
    "radius", "opacity", "smooth", "font-size", "text-style", "end-none", "end-single", "end-both", "head-open",
    "head-triangle", "head-dart", "blend-multiply", "blend-alpha", "align-left", "align-center", "align-right", "bold",
    "italic", "underline", "strike", "text-outline", "text-background", "region-rect", "sliders", "delete-vertex",
    "closed-fill", "line", "group", "ungroup", "enter-group", "parent-group", "bring-front", "send-back", "duplicate",
    "trash", "layers", "check", "sparkle", "monitor", "monitors", "guides", "eye", "eye-off", "lock", "unlock",
    "click-through", "target", "apps", "image", "images", "compare", "collage", "file", "folder", "chevron-left",
    "chevron-right", "fit", "fullscreen", "step", "grid", "eyedropper"};

// By tool: note the erasers' swap (the object eraser draws "object-eraser", the pixel eraser "eraser").
constexpr std::array<std::uint8_t, annotation::kToolCount> kToolIcons{0,  5,  7,  8,  9,  10, 11, 12, 6,  19, 14, 15, 13,
                                                                      16, 17, 18, 20, 21, 22, 23, 24, 26, 25, 27, 55};

}  // namespace

// ToolbarIcon can hold any byte, so at() throws for numbers from 140 up instead of reading past
// the table.
std::string_view toolbar_icon_name(ToolbarIcon icon) { return kNames.at(static_cast<std::size_t>(icon)); }

std::string toolbar_icon_path(ToolbarIcon icon) {
    return "icons/" + std::string(toolbar_icon_name(icon)) + ".svg";
}

// The tool's value indexes the table: Pen is 8, entry 8 is 6, and icon 6 is "pen".
ToolbarIcon tool_icon_id(annotation::Tool tool) { return ToolbarIcon{kToolIcons.at(static_cast<std::size_t>(tool))}; }

IconSource embedded_icons() {
    return [](std::string_view path) -> std::shared_ptr<const std::string> {
        const auto svg = ui::embedded_icon_svg(path);
        // An empty result becomes null, the signal on which toolbar_icon falls back to a blank
        // box.
        if (svg.empty()) return nullptr;
        return std::make_shared<const std::string>(svg);
    };
}

ui::Element toolbar_icon(ToolbarIcon icon, std::uint32_t rgb, const IconSource& source, float size) {
    // An empty std::function throws when called, so a missing source is treated like a missing
    // asset.
    auto svg = source ? source(toolbar_icon_path(icon)) : nullptr;
    if (!svg) return ui::div().size(size, size);
    return ui::svg_icon(std::move(svg), size, ui::rgb(rgb));
}

ui::Element tool_icon(annotation::Tool tool, std::uint32_t rgb, const IconSource& source, float size) {
    return toolbar_icon(tool_icon_id(tool), rgb, source, size);
}

}  // namespace brivanta::toolbar
