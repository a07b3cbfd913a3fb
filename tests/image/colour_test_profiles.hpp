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
