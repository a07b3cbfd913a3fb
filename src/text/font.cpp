/*
 * Opens Qt fonts from specs and answers questions about installed families. Each path that takes a
 * stored name sends it through the alias table before Qt sees it. The listing and matching
 * functions check for the GUI application themselves; opening a Font does not, so its caller must
 * have one.
 */
#include "text/font.hpp"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include <algorithm>

#include "text/font_aliases.hpp"
#include "text/qt_objects.hpp"

namespace brivanta::text {

namespace {

// Order is preference: "Consolas" with the CJK fallback asks for "Noto Sans Mono CJK SC", then
// "Noto Sans CJK SC", then the emoji face.
QFont family_font(const FontSpec& spec) {
    const QString family = QString::fromStdString(resolve_font_family(spec.family));
    switch (spec.fallback) {
    case FontFallback::system:
        return QFont(family);
    case FontFallback::cjk_and_emoji: {
        QFont font;
        font.setFamilies(
            {family, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Color Emoji")});
        return font;
    }
    }
    return QFont(family);
}

QFont qt_font(const FontSpec& spec) {
    QFont font = family_font(spec);
    // A size is set only when given; the other attributes are set even at their defaults, which
    // marks them as explicit.
    if (spec.pixel_size) font.setPixelSize(*spec.pixel_size);
    font.setWeight(static_cast<QFont::Weight>(spec.weight));
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeout);
    if (spec.prefer_antialias) font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

// Copies share this one immutable face, so font and metrics stay paired.
Font::Font(const FontSpec& spec) : face_(std::make_shared<const FontFace>(qt_font(spec))) {}

// The name asked for, which may not be installed; `matched_font_family` gives the one found.
std::string Font::family() const { return face_->font.family().toStdString(); }

float Font::ascent() const { return static_cast<float>(face_->metrics.ascent()); }

float Font::descent() const { return static_cast<float>(face_->metrics.descent()); }

float Font::height() const { return static_cast<float>(face_->metrics.height()); }

float Font::advance(std::string_view text) const {
    return static_cast<float>(face_->metrics.horizontalAdvance(to_qstring(text)));
}

std::string matched_font_family(std::string_view stored_family) {
    if (QGuiApplication::instance() == nullptr) return resolve_font_family(stored_family);
    FontSpec spec;
    spec.family = std::string(stored_family);
    // QFontInfo reports the face Qt matched, where QFont would only repeat the request.
    return QFontInfo(family_font(spec)).family().toStdString();
}

std::vector<FontFamily> font_families() {
    std::vector<FontFamily> families;
    if (QGuiApplication::instance() == nullptr) return families;
    for (const auto& name : QFontDatabase::families())
        families.push_back({name.toStdString(), QFontDatabase::isScalable(name)});
    std::sort(families.begin(), families.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    return families;
}

} // namespace brivanta::text
