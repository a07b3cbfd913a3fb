#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"
#include "text/canvas.hpp"

// A font face read glyph by glyph: characters looked up in its character map, measured from their
// outlines and painted at positions of the caller's choosing. The formula typesetter sets its
// boxes with these. Like every font, a face needs the process's GUI application and, off the UI
// thread, the text lock.
namespace brivanta::text {

// One glyph in em (the face's units per em is 1), y upwards from the baseline.
struct GlyphBox {
    double advance = 0;
    double x_min = 0;
    double y_min = 0;
    double x_max = 0;
    double y_max = 0;
};

struct GlyphFaceData;

class GlyphFace {
public:
    // None when the file holds no usable scalable face.
    static std::optional<GlyphFace> from_file(const std::filesystem::path& path);
    // The installed face the font system matches for a stored family name (after the alias
    // table); none when it matches nothing scalable.
    static std::optional<GlyphFace> from_family(std::string_view stored_family);

    // The character's glyph, when the face really has one: a glyph id other than zero, an
    // outline whose box is not empty, a units per em other than zero and a horizontal advance.
    std::optional<GlyphBox> measure(char32_t character) const;

    const GlyphFaceData& data() const { return *data_; }
    static GlyphFace from_data(std::shared_ptr<const GlyphFaceData> data) { return GlyphFace(std::move(data)); }

private:
    explicit GlyphFace(std::shared_ptr<const GlyphFaceData> data) : data_(std::move(data)) {}
    std::shared_ptr<const GlyphFaceData> data_;
};

// A character of a face set with its baseline's left end at `origin` (pixels, y downwards),
// `size` pixels to the em, stretched upwards from the baseline by `vertical_scale`.
struct PlacedGlyph {
    const GlyphFace* face = nullptr;
    char32_t character = 0;
    core::Point<double> origin;
    double size = 0;
    double vertical_scale = 1;
};

// Paints the glyphs and the filled rectangles in one ink, antialiased, unhinted.
void paint_glyphs(GlyphCanvas& canvas, image::BgraColour ink, std::span<const PlacedGlyph> glyphs,
                  std::span<const core::Rect<double>> rectangles);

} // namespace brivanta::text
