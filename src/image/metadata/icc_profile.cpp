#include "image/metadata/icc_profile.hpp"

#include "image/colour/builtin_srgb_profile.hpp"
#include "image/colour/icc_profile_validation.hpp"

namespace brivanta::image {

// The decode side's validator is the one structural check of a profile; an export only needs its
// header facts in the form the export record keeps.
Result<IccProfileSummary> summarize_icc_profile(std::span<const std::uint8_t> profile) {
    if (profile.size() > kMaxIccBytes)
        return core::Error::bad_input({"ICC配置无效", "Invalid ICC profile"});
    BRIVANTA_TRY(const IccSummary summary, validate_icc_profile(profile));
    return IccProfileSummary{summary.declared_size, summary.device_class, summary.colour_space,
                             summary.connection_space, summary.tag_count, summary.major_version};
}

const std::vector<std::uint8_t>& builtin_srgb_profile() {
    static const std::vector<std::uint8_t> profile = [] {
        const auto bytes = builtin_srgb_icc();
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }();
    return profile;
}

}  // namespace brivanta::image
