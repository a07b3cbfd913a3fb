#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"

// The formulas of one Markdown preview: each formula typeset once per build in the preview's
// look, cut to its ink, within a count and a pixel budget; a formula that cannot be shown keeps
// its source with the reason, which becomes a note of the preview once.
namespace brivanta::markdown {

struct FormulaPreview {
    std::string source;                   // as the document holds it, without delimiters
    std::optional<std::string> error;     // in the interface language, when no image was made
    std::shared_ptr<const image::BgraImage> image;
    float width = 0;
    float height = 0;
};

inline constexpr std::size_t kPreviewFormulaLimit = 128;
inline constexpr std::uint64_t kPreviewFormulaPixelLimit = 12'000'000;

// A typeset formula cut to its visible content: the pixels that differ from the top-left pixel's
// colour by more than 1 in any channel (and are not transparent), grown by 2 on every side within
// the image; background pixels become transparent. Refused: a size outside 1 … 12,000,000
// pixels or a buffer of another length, and a picture without ink.
core::Result<image::BgraImage> crop_formula_image(const image::BgraImage& typeset);

class FormulaPreviews {
public:
    explicit FormulaPreviews(bool dark) : dark_(dark) {}

    // The formula at `font_size`, from this build's cache when it was asked for before.
    FormulaPreview preview(std::string_view source, float font_size);

    // The messages of the formulas that failed, each once, in the order they failed.
    const std::vector<std::string>& notes() const { return notes_; }
    // The images this build made, which its preview keeps alive.
    const std::vector<std::shared_ptr<const image::BgraImage>>& images() const { return images_; }

private:
    bool dark_;
    std::map<std::pair<std::string, std::uint32_t>, FormulaPreview> cache_;
    std::uint64_t pixels_ = 0;
    std::vector<std::string> notes_;
    std::vector<std::shared_ptr<const image::BgraImage>> images_;
};

}  // namespace brivanta::markdown
