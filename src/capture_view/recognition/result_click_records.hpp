#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "capture_view/image_view_transform.hpp"
#include "capture_view/recognition/result_input_records.hpp"
#include "image/pixel_rect.hpp"
#include "ui/box_model.hpp"

// What a press on a button of the result view records, so that its release can tell whether it
// still acts on the result, text and view the press was made on.
namespace brivanta::capture_view {

// The buttons of the result view, one byte each.
enum class ResultButtonKind : std::uint8_t {
    OpenEditor = 0,   // "ocr-edit-fulltext" while not editing
    CloseEditor = 1,  // "ocr-edit-fulltext" while editing
    Copy = 2,         // "ocr-copy"
    Close = 3,        // "ocr-close"
    Translate = 4,    // "ocr-translate"
    Retry = 5,        // "ocr-retry"
};

// What a press is about.
struct ResultClickContext {
    bool editing = false;
    const void* text_record = nullptr;  // the editor's field while editing
    const void* view = nullptr;
    // The capture content: the recognised area, the drawing's revision and the frozen image.
    image::PixelRect area{};
    std::uint64_t document_revision = 0;
    std::uint64_t source_stamp = 0;
    const void* shown_result = nullptr;
    std::string text;  // the editor's text while editing, else the recognised text
    const void* drawn_text = nullptr;
    ImageViewTransform transform;
    friend bool operator==(const ResultClickContext&, const ResultClickContext&) = default;
};

struct ResultPressRecord {
    ResultClickContext context;
    std::pair<std::size_t, std::size_t> selection{0, 0};  // the editor's selection bounds
    std::array<float, 4> geometry{};                       // the pressed element's bounds
    std::string target;                                    // the pressed element's id
    bool translated = false;  // a finished translation of this result exists
    bool current = false;     // the result is current for the capture content
    bool request_held = false;  // a recognition request is running
    ResultButtonKind kind = ResultButtonKind::OpenEditor;
    friend bool operator==(const ResultPressRecord&, const ResultPressRecord&) = default;
};

struct ResultClickPressed {
    ResultToken lease;
    ResultPressRecord record;
    ui::Point position;
    std::uint64_t focus = 0;
};

}  // namespace brivanta::capture_view
