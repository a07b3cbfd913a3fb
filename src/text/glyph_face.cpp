/*
 * Looks up single characters in a font, measures their outlines and paints them at given places.
 * Both ways of opening a face end in `usable`, which fixes the font's size so that one pixel is
 * one font unit. Measuring and painting divide by the same units per em, so boxes computed from
 * measurements fit what is painted.
 */
#include "text/glyph_face.hpp"

#include <QPainterPath>
#include <QRawFont>

#include <cmath>

#include "text/font_aliases.hpp"
#include "text/qt_objects.hpp"

namespace brivanta::text {

// The face at its own units per em, so outlines and advances come in font units.
struct GlyphFaceData {
    QRawFont font;
    // Above zero for faces that went through `usable`; used as a divisor.
    double units_per_em = 0;
};

namespace {

std::optional<GlyphFace> usable(QRawFont font) {
    if (!font.isValid() || font.unitsPerEm() <= 0) return std::nullopt;
    font.setPixelSize(font.unitsPerEm());
    auto data = std::make_shared<GlyphFaceData>();
    data->units_per_em = font.unitsPerEm();
    data->font = std::move(font);
    return GlyphFace::from_data(std::move(data));
}

// None for glyph 0, which stands for a missing character, and for a character that does not map to
// exactly one glyph.
std::optional<quint32> glyph_of(const QRawFont& font, char32_t character) {
    const char32_t text[1] = {character};
    const auto indexes = font.glyphIndexesForString(QString::fromUcs4(text, 1));
    if (indexes.size() != 1 || indexes.front() == 0) return std::nullopt;
    return indexes.front();
}

} // namespace

std::optional<GlyphFace> GlyphFace::from_file(const std::filesystem::path& path) {
    // The 100 is only a starting size; `usable` replaces it.
    return usable(QRawFont(QString::fromStdString(path.string()), 100));
}

std::optional<GlyphFace> GlyphFace::from_family(std::string_view stored_family) {
    QFont font(QString::fromStdString(resolve_font_family(stored_family)));
    // Keeps Qt from filling gaps with glyphs of other families, so a missing character is reported
    // as missing.
    font.setStyleStrategy(QFont::NoFontMerging);
    return usable(QRawFont::fromFont(font));
}

std::optional<GlyphBox> GlyphFace::measure(char32_t character) const {
    const auto glyph = glyph_of(data_->font, character);
    if (!glyph) return std::nullopt;
    const QRectF box = data_->font.pathForGlyph(*glyph).boundingRect();
    // Characters without ink, such as a space, give none here. Written as negations so that NaN
    // fails too.
    if (!(box.left() < box.right()) || !(box.top() < box.bottom())) return std::nullopt;
    const auto advances = data_->font.advancesForGlyphIndexes(QList<quint32>{*glyph});
    if (advances.size() != 1) return std::nullopt;
    // With 1000 units per em, an outline from y −700 to 200 gives y_max 0.7 and y_min −0.2.
    const double em = data_->units_per_em;
    // Qt's y grows downwards; the box here counts upwards from the baseline.
    return GlyphBox{std::round(advances.front().x()) / em, box.left() / em, -box.bottom() / em, box.right() / em,
                    -box.top() / em};
}

void paint_glyphs(GlyphCanvas& canvas, image::BgraColour ink, std::span<const PlacedGlyph> glyphs,
                  std::span<const core::Rect<double>> rectangles) {
    QPainter painter(&canvas.pixels().image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor colour(ink[2], ink[1], ink[0], ink[3]);
    for (const auto& rectangle : rectangles)
        painter.fillRect(QRectF(rectangle.x, rectangle.y, rectangle.width, rectangle.height), colour);
    for (const auto& placed : glyphs) {
        // An entry without a face or glyph is skipped and the rest still painted.
        if (placed.face == nullptr) continue;
        const auto& data = placed.face->data();
        const auto glyph = glyph_of(data.font, placed.character);
        if (!glyph) continue;
        const double scale = placed.size / data.units_per_em;
        QTransform transform;
        // Points are scaled first and then moved, so stretching keeps the baseline in place. Size
        // 20 at 1000 units per em scales by 0.02; with a vertical scale of 2, a top at −700 lands
        // 28 pixels above the origin.
        transform.translate(placed.origin.x, placed.origin.y);
        transform.scale(scale, scale * placed.vertical_scale);
        painter.fillPath(transform.map(data.font.pathForGlyph(*glyph)), colour);
    }
}

} // namespace brivanta::text
