/*
 * Runs one search over one bound source and issues handles that go stale when the search moves on.
 * Submitting, stepping, resetting or rebinding replaces the shared token, and the check functions
 * compare a handle's token with the current one. Submitting and stepping bind the given source
 * first, which drops a search over another source; the const functions leave the state alone and
 * give an empty result or a refusal instead.
 */
#include "ocr/find/find_state.hpp"

namespace brivanta::ocr {

namespace {

bool bound_to(const OcrFindState& state, const FindSource& source) {
    return state.source && same_find_source(*state.source, source);
}

// Leaves `source` to the caller. The new token outdates old handles even if the same query is
// submitted again.
void clear_search(OcrFindState& state) {
    state.query.clear();
    state.matches.clear();
    state.total = 0;
    state.current.reset();
    state.located.reset();
    state.token = new_find_token();
}

// Needs a bound source and an index below the number of stored matches; callers establish both.
FindMatchHandle handle_of(const OcrFindState& state, std::uint64_t index) {
    return {*state.source, state.source->text->size(), state.token, index, state.matches[index]};
}

// The state, the handle and the caller must all name the same source.
bool same_handle_source(const OcrFindState& state, const FindSource& handle_source, const FindSource& source) {
    return bound_to(state, source) && same_find_source(handle_source, source);
}

}  // namespace

// The cases are `FindRefusal` values; 4, 5, 7 to 12 and unknown codes share the default text.
core::BilingualText find_refusal_text(std::uint8_t code) {
    switch (code) {
    case 0:
    case 1:
    case 6:
        return {"查找超出上限", "Find limit exceeded"};
    case 2:
    case 3:
        return {"请结束操作后重试", "Finish the action and retry"};
    default:
        return {"这处结果无法在图上定位", "This match can't be located in the image"};
    }
}

// Each call allocates, and a handle keeps its old token alive, so a new token can't reuse that
// address and compare equal.
SharedFindToken new_find_token() { return std::make_shared<const FindToken>(); }

bool same_find_source(const FindSource& a, const FindSource& b) {
    // Shared pointers compare by address, so no text is scanned.
    return a.identity == b.identity && a.text == b.text;
}

std::expected<FindSource, FindRefusal> make_find_source(std::shared_ptr<const void> identity,
                                                        std::shared_ptr<const std::string> text) {
    // A null text is refused with the same code as one that is too long; exactly 1,048,576 bytes
    // passes.
    if (!text || text->size() > kMaxFindTextBytes) return std::unexpected(FindRefusal::TextTooLong);
    return FindSource{std::move(identity), std::move(text)};
}

void bind_find_source(OcrFindState& state, const FindSource& source) {
    if (bound_to(state, source)) return;
    // Clears the old search before the new source is set, so its byte offsets are never applied to
    // another text.
    clear_search(state);
    state.source = source;
}

void unbind_find_state(OcrFindState& state) {
    clear_search(state);
    state.source.reset();
}

void reset_find_state(OcrFindState& state) {
    state.current.reset();
    state.located.reset();
    state.token = new_find_token();
}

std::expected<FindStatus, FindRefusal> submit_find_query(OcrFindState& state, const FindSource& source,
                                                         std::string_view query, FindAvailability availability) {
    // Binds before the availability test, so even a refused call drops results that belong to
    // another source.
    bind_find_source(state, source);
    if (!availability.usable()) return std::unexpected(FindRefusal::NotUsable);
    // An unusable window keeps its earlier search for the same source, but from here on it is
    // gone: a query that is too long leaves an empty search.
    clear_search(state);
    if (query.size() > kMaxFindQueryBytes) return std::unexpected(FindRefusal::QueryTooLong);
    state.query = std::string(query);
    if (!query.empty()) {
        auto found = find_text_matches(*source.text, query);
        // `total` can exceed the stored list: 600 occurrences give 512 stored matches and a total
        // of 600, which later rules out marking them all.
        state.matches = std::move(found.stored);
        state.total = found.total;
        if (!state.matches.empty()) state.current = 0;
    }
    return find_status(state, source, availability);
}

FindStatus find_status(const OcrFindState& state, const FindSource& source, FindAvailability availability) {
    if (!availability.usable() || !bound_to(state, source)) return {};
    FindStatus status{.available = true, .has_current = state.current.has_value(), .current_number = 0,
                      .stored = state.matches.size(), .total = state.total};
    if (state.current) status.current_number = *state.current + 1;
    return status;
}

std::optional<FindMatchHandle> step_find_match(OcrFindState& state, const FindSource& source, bool backwards,
                                               FindAvailability availability) {
    bind_find_source(state, source);
    if (!availability.usable() || state.matches.empty()) return std::nullopt;
    const std::uint64_t n = state.matches.size();
    // The starting point when there is no current match.
    std::uint64_t next = backwards ? n - 1 : 0;
    if (state.current && *state.current < n) {
        // Adding n before subtracting keeps the unsigned value from wrapping: with n = 5, back
        // from 0 is (0 + 5 - 1) % 5 = 4, and forward from 4 is 0.
        next = backwards ? (*state.current + n - 1) % n : (*state.current + 1) % n;
    }
    state.current = next;
    // Renewed even when a single match makes the step land on the same index, so earlier handles
    // and located quads lapse either way.
    state.token = new_find_token();
    state.located.reset();
    return handle_of(state, next);
}

std::optional<FindMatchHandle> current_find_match(const OcrFindState& state, const FindSource& source,
                                                  FindAvailability availability) {
    if (!availability.usable() || !bound_to(state, source) || !state.current ||
        *state.current >= state.matches.size())
        return std::nullopt;
    return handle_of(state, *state.current);
}

std::optional<FindMarkingHandle> find_matches_for_marking(const OcrFindState& state, const FindSource& source,
                                                          FindAvailability availability) {
    // A truncated list gets no handle.
    if (!availability.usable() || !bound_to(state, source) || state.matches.empty() ||
        state.matches.size() != state.total)
        return std::nullopt;
    return FindMarkingHandle{*state.source, state.source->text->size(), state.token, state.matches.size()};
}

std::expected<FindMatch, FindRefusal> check_find_match_handle(const OcrFindState& state,
                                                              const FindMatchHandle& handle,
                                                              const FindSource& source,
                                                              FindAvailability availability) {
    if (!availability.usable()) return std::unexpected(FindRefusal::NotUsable);
    // The order matters: `current` is tested before it is dereferenced, and the index is checked
    // against the size before it reads `matches`.
    if (!same_handle_source(state, handle.source, source) || handle.token != state.token || !state.current ||
        *state.current != handle.index || handle.index >= state.matches.size() ||
        state.matches[handle.index] != handle.range)
        return std::unexpected(FindRefusal::Stale);
    return handle.range;
}

std::expected<std::vector<FindMatch>, FindRefusal> check_marking_handle(const OcrFindState& state,
                                                                        const FindMarkingHandle& handle,
                                                                        const FindSource& source,
                                                                        FindAvailability availability) {
    if (!availability.usable()) return std::unexpected(FindRefusal::NotUsable);
    if (!same_handle_source(state, handle.source, source) || handle.token != state.token || handle.count == 0 ||
        handle.count != state.matches.size())
        return std::unexpected(FindRefusal::Stale);
    // Comes after the stale checks, so `Incomplete` is reported only for a handle that otherwise
    // names this list.
    if (state.matches.size() != state.total) return std::unexpected(FindRefusal::Incomplete);
    // Returns a copy, which stays valid if the state is searched again.
    return state.matches;
}

}  // namespace brivanta::ocr
