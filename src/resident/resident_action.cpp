/*
 * Maps a quick-action code to an action kind, a kind to a program option, and a capture option to
 * a standby request number.
 */
#include "resident/resident_action.hpp"

#include <fmt/format.h>

#include "settings/quick_action_recipe.hpp"

namespace brivanta::resident {

std::uint32_t kind_of_quick_code(std::uint32_t code) {
    const auto recipe = settings::decode_quick_action_code(code);
    // Decoding can fail or succeed without a recipe; both cases fall back to a region capture.
    if (!recipe || !recipe->has_value()) return kKindRegion;
    switch ((*recipe)->source) {
        case 2: return kKindCurrentScreen;
        case 3: return kKindAllScreens;
        default: return kKindRegion;
    }
}

std::string_view action_option(std::uint32_t kind, bool smoke) {
    // The kinds are tested as bits, so the order decides a mixed value: without smoke, 12 gives
    // `--settings` and 3 gives `--all-screens`.
    if (kind & kKindSettings) return "--settings";
    if (smoke || (kind & kKindGallery)) return (kind & kKindGallery) ? "--history" : "--smoke";
    if (kind & kKindAllScreens) return "--all-screens";
    if (kind & kKindCurrentScreen) return "--fullscreen";
    return "--region";
}

bool is_capture_option(std::string_view option) {
    return option == "--region" || option == "--fullscreen" || option == "--all-screens" || option == "--smoke";
}

std::uint32_t standby_request_kind(std::string_view option) {
    if (option == "--fullscreen") return 1;
    if (option == "--all-screens") return 2;
    return 0;
}

std::string quick_code_argument(std::uint32_t code) { return fmt::format("0x{:08X}", code); }

}  // namespace brivanta::resident
