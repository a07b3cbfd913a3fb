#pragma once

#include <cstdint>
#include <vector>

#include <lcms2.h>

namespace brivanta::image::testing {

// The bytes of a profile LittleCMS made; the handle is closed.
inline std::vector<std::uint8_t> saved_profile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// Display P3: the P3 primaries, D65 white and the sRGB tone curve, made by LittleCMS.
inline cmsHPROFILE open_display_p3() {
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    const cmsFloat64Number srgb_curve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgb_curve);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(curve);
    return profile;
}

inline std::vector<std::uint8_t> display_p3_profile() { return saved_profile(open_display_p3()); }

// Display P3 whose three tone-curve tags carry an unknown type: the profile's structure is sound
// (tag contents are not validated), but LittleCMS cannot build a transform from it.
inline std::vector<std::uint8_t> unusable_rgb_profile() {
    std::vector<std::uint8_t> bytes = display_p3_profile();
    const auto read32 = [&](std::size_t at) {
        return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
               std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    const std::uint32_t count = read32(128);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 132 + 12 * std::size_t{i};
        const std::uint32_t signature = read32(entry);
        if (signature != 0x72545243 && signature != 0x67545243 && signature != 0x62545243) continue; // r/g/bTRC
        const std::size_t offset = read32(entry + 4);
        for (std::size_t k = 0; k < 4; ++k) bytes[offset + k] = static_cast<std::uint8_t>("junk"[k]);
    }
    return bytes;
}

inline std::vector<std::uint8_t> grey_profile() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    const std::vector<std::uint8_t> bytes = saved_profile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    return bytes;
}

// BGRA pixels converted from Display P3 to LittleCMS's own sRGB profile: an independent result
// to compare the conversion with.
inline std::vector<std::uint8_t> p3_to_srgb_reference(const std::vector<std::uint8_t>& bgra) {
    cmsHPROFILE p3 = open_display_p3();
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(p3, TYPE_BGRA_8, srgb, TYPE_BGRA_8,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_COPY_ALPHA);
    std::vector<std::uint8_t> out(bgra.size());
    cmsDoTransform(transform, bgra.data(), out.data(), static_cast<cmsUInt32Number>(bgra.size() / 4));
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(p3);
    return out;
}

} // namespace brivanta::image::testing
