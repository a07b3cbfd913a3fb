#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "ocr/find/find_state.hpp"
#include "ocr/ocr_text_layer.hpp"

// Text ranges of a recognised text turned into one quadrilateral per visible grapheme on the
// image, from the text layer's glyph locations; one bad glyph refuses the whole request.
namespace brivanta::ocr {

inline constexpr std::size_t kMarkAllGraphemeBudget = 4096;
inline constexpr std::size_t kLocateGraphemeBudget = 512;
inline constexpr std::size_t kMaxTextLayerGlyphs = 32'768;

// Quads in ascending byte order of their graphemes (a grapheme shared by overlapping ranges gives
// one quad), each turned with its line and inside `bounds` (edges included). `ranges` ascend by
// start.
std::expected<std::vector<OcrQuad>, FindRefusal> find_match_quads(const OcrTextLayer& layer,
                                                                  std::span<const FindMatch> ranges,
                                                                  const FindBounds& bounds, std::size_t budget);

// Finite, within ±1,000,000 and each side 0.0001 … 65,535.
bool find_bounds_valid(const FindBounds& bounds);

// The quads of every stored match for mark-all (budget 4096), after the handle, the layer text
// and the bounds were checked.
std::expected<std::vector<OcrQuad>, FindRefusal> mark_quads_for_matches(const OcrFindState& state,
                                                                        const FindMarkingHandle& handle,
                                                                        const FindSource& source,
                                                                        const OcrTextLayer& layer,
                                                                        const FindBounds& bounds,
                                                                        FindAvailability availability);

// Locates the current match (budget 512) and stores its quads as the located match; `Located`
// on success. The old located match is dropped first.
FindRefusal locate_current_find_match(OcrFindState& state, const FindMatchHandle& handle,
                                      const FindSource& source, const OcrTextLayer& layer,
                                      const FindBounds& bounds, FindAvailability availability);

// The located quads while they still belong to the current match, token and bounds.
std::optional<std::vector<OcrQuad>> located_find_match_quads(const OcrFindState& state, const FindSource& source,
                                                             const FindBounds& bounds,
                                                             FindAvailability availability);

}  // namespace brivanta::ocr
