#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bilingual_text.hpp"
#include "ocr/find/find_text_matches.hpp"
#include "ocr/ocr_result.hpp"

// The find state of one window's recognised text: the query, its matches, the current match and
// checked handles to it and to the whole list, bound to one source (result and text) by identity.
// Values in, values out; UI thread only.
namespace brivanta::ocr {

// Why a find step did not act. The numbers are the codes the windows map to their texts.
enum class FindRefusal : std::uint8_t {
    TextTooLong = 0,
    QueryTooLong = 1,
    NotUsable = 2,
    Stale = 3,
    TextChanged = 4,
    BadBounds = 5,
    OverBudget = 6,
    Incomplete = 7,
    NothingToMark = 8,
    GlyphText = 9,
    GlyphGeometry = 10,
    OutsideBounds = 11,
    Located = 12,
};

// The text shown for a refusal code; codes above 12 read as 4.
core::BilingualText find_refusal_text(std::uint8_t code);

// A token with no content, compared by identity: a fresh one outdates every handle made before.
struct FindToken {};
using SharedFindToken = std::shared_ptr<const FindToken>;
SharedFindToken new_find_token();

// What a find state is bound to: the window's record of the result (compared by identity only)
// and the recognised text. Equal contents in other objects are another source.
struct FindSource {
    std::shared_ptr<const void> identity;
    std::shared_ptr<const std::string> text;
};

bool same_find_source(const FindSource& a, const FindSource& b);

// Refuses with `TextTooLong` a text over 1,048,576 bytes.
std::expected<FindSource, FindRefusal> make_find_source(std::shared_ptr<const void> identity,
                                                        std::shared_ptr<const std::string> text);

// Supplied by the window for every call.
struct FindAvailability {
    bool own_focus = false;  // focus in the window's own elements and the window active
    bool idle = false;
    bool result_current = false;
    bool composing = false;  // the query field holds an input-method composition
    bool usable() const { return own_focus && idle && result_current && !composing; }
};

// The rectangle of the recognised area in image pixels.
struct FindBounds {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const FindBounds&, const FindBounds&) = default;
};

struct LocatedFindMatch {
    std::vector<OcrQuad> quads;
    SharedFindToken token;
    FindMatch range;
    FindBounds bounds;
};

struct OcrFindState {
    std::optional<std::uint64_t> current;
    std::string query;
    std::vector<FindMatch> matches;
    std::optional<LocatedFindMatch> located;
    SharedFindToken token = new_find_token();
    std::optional<FindSource> source;
    std::uint64_t total = 0;
};

struct FindStatus {
    bool available = false;
    bool has_current = false;
    std::uint64_t current_number = 0;  // current index + 1, meaningful with `has_current`
    std::uint64_t stored = 0;
    std::uint64_t total = 0;
    bool truncated() const { return stored < total; }
    friend bool operator==(const FindStatus&, const FindStatus&) = default;
};

struct FindMatchHandle {
    FindSource source;
    std::uint64_t text_length = 0;
    SharedFindToken token;
    std::uint64_t index = 0;
    FindMatch range;
};

struct FindMarkingHandle {
    FindSource source;
    std::uint64_t text_length = 0;
    SharedFindToken token;
    std::uint64_t count = 0;
};

// Binding to another source clears query, matches, total, current and located match and renews
// the token; binding to the bound source changes nothing.
void bind_find_source(OcrFindState& state, const FindSource& source);
// Releases the source and clears everything as a rebinding would.
void unbind_find_state(OcrFindState& state);
// Clears the current and located match and renews the token; query, matches and total stay.
void reset_find_state(OcrFindState& state);

std::expected<FindStatus, FindRefusal> submit_find_query(OcrFindState& state, const FindSource& source,
                                                         std::string_view query, FindAvailability availability);
FindStatus find_status(const OcrFindState& state, const FindSource& source, FindAvailability availability);
// Forward wraps to the first match, backward to the last; without a current match forward starts
// at the first and backward at the last.
std::optional<FindMatchHandle> step_find_match(OcrFindState& state, const FindSource& source, bool backwards,
                                               FindAvailability availability);
std::optional<FindMatchHandle> current_find_match(const OcrFindState& state, const FindSource& source,
                                                  FindAvailability availability);
// Only a complete list (stored == total) is ever marked.
std::optional<FindMarkingHandle> find_matches_for_marking(const OcrFindState& state, const FindSource& source,
                                                          FindAvailability availability);

// The handle's range while it still names the current match of this state and source.
std::expected<FindMatch, FindRefusal> check_find_match_handle(const OcrFindState& state,
                                                              const FindMatchHandle& handle,
                                                              const FindSource& source,
                                                              FindAvailability availability);
// The stored matches while the handle still names this complete list: `Incomplete` when only the
// total differs, `Stale` otherwise.
std::expected<std::vector<FindMatch>, FindRefusal> check_marking_handle(const OcrFindState& state,
                                                                        const FindMarkingHandle& handle,
                                                                        const FindSource& source,
                                                                        FindAvailability availability);

}  // namespace brivanta::ocr
