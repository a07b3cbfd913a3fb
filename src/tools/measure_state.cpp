/*
 * Holds the mode steps and the colours behind the tool. The mode decides what a press does:
 * picking appends to the kept colours, while measuring alternates between setting A and setting B.
 * Hovered and kept colours reach the converter through one private setter, which changes the
 * current colour and its text together. The optional texts are empty when their colour or points
 * are missing, so callers need not test the state first.
 */
#include "tools/measure_state.hpp"

namespace brivanta::tools {

Colour colour_of(const PixelSample& sample) { return {sample.r, sample.g, sample.b, sample.a}; }

void MeasureState::set_measuring(bool measuring) {
    if (!measuring) mode_ = MeasureMode::pick_color;
    else if (mode_ == MeasureMode::pick_color) mode_ = MeasureMode::measure_start;
}

bool MeasureState::set_hover(std::optional<PixelSample> sample) {
    const auto same = [](const PixelSample& a, const PixelSample& b) {
        return a.x == b.x && a.y == b.y && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    // Once presence matches and a sample is given, both sides hold one, so the dereference is
    // valid.
    if (hover_.has_value() == sample.has_value() && (!sample || same(*hover_, *sample))) return false;
    hover_ = sample;
    return true;
}

void MeasureState::press(const PixelSample& sample) {
    hover_ = sample;
    const PixelPoint at{sample.x, sample.y};
    switch (mode_) {
    case MeasureMode::pick_color:
        // Dropping the front moves every later colour down one index; a ninth colour lands at
        // index 7.
        if (kept_.size() == kKeptColorLimit) kept_.erase(kept_.begin());
        kept_.push_back({at, colour_of(sample)});
        break;
    case MeasureMode::measure_start:
        a_ = at;
        // Without this, the new A would be measured against the previous B.
        b_.reset();
        mode_ = MeasureMode::measure_end;
        break;
    case MeasureMode::measure_end:
        b_ = at;
        mode_ = MeasureMode::measure_start;
        break;
    }
}

void MeasureState::clear_points() {
    a_.reset();
    b_.reset();
    // A is gone, so staying in the end step would let the next press set B alone.
    if (mode_ == MeasureMode::measure_end) mode_ = MeasureMode::measure_start;
}

void MeasureState::toggle_rulers() {
    rulers_ = !rulers_;
    hover_.reset();
}

core::Result<void> MeasureState::convert(std::string_view text) {
    BRIVANTA_TRY(current_, parse_color_text(text));
    applied_text_ = std::string(text);
    return {};
}

std::string MeasureState::use(const Colour& colour) {
    current_ = colour;
    applied_text_ = format_color_notation(colour, ColorNotation::Hex);
    return applied_text_;
}

std::optional<std::string> MeasureState::use_hover() {
    if (!hover_) return std::nullopt;
    return use(colour_of(*hover_));
}

std::optional<std::string> MeasureState::use_kept(std::size_t index) {
    if (index >= kept_.size()) return std::nullopt;
    return use(kept_[index].colour);
}

std::optional<std::string> MeasureState::hover_text() const {
    if (!hover_) return std::nullopt;
    return format_color_notation(colour_of(*hover_), notation_);
}

std::optional<std::string> MeasureState::kept_text(std::size_t index) const {
    if (index >= kept_.size()) return std::nullopt;
    return format_color_notation(kept_[index].colour, notation_);
}

std::optional<std::string> MeasureState::all_kept_text() const {
    if (kept_.empty()) return std::nullopt;
    std::string text;
    for (const auto& kept : kept_) text += (text.empty() ? "" : "\n") + format_color_notation(kept.colour, notation_);
    return text;
}

std::optional<std::string> MeasureState::measurement_text() const {
    if (!a_ || !b_) return std::nullopt;
    return format_measurement_text(a_->x, a_->y, b_->x, b_->y);
}

}  // namespace brivanta::tools
