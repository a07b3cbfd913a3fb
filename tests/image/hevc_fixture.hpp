#pragma once

#include <x265.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "image/heif_fixture.hpp"

// A Main 10 HEIC still written with x265 itself: libheif 1.15 asks x265 for its RExt
// "main10-intra" profile, which the accepted subset refuses, so the tests encode the bitstream
// here and wrap it in a hand-made one-item file.
namespace brivanta::image::hevc_fixture {

using heif_fixture::Bytes;

// The NAL units of one all-intra picture, start codes removed; with `hrd`, under a buffer model
// that x265 writes as HRD parameters into the VPS and the VUI.
inline std::vector<Bytes> encode_main10(int width, int height, std::uint16_t luma, std::uint16_t transfer,
                                        bool hrd = false) {
    const x265_api* api = x265_api_get(10);
    std::vector<Bytes> units;
    if (api == nullptr) return units;
    x265_param* param = api->param_alloc();
    api->param_default_preset(param, "ultrafast", nullptr);
    api->param_apply_profile(param, "main10");
    param->logLevel = X265_LOG_NONE;
    param->sourceWidth = width;
    param->sourceHeight = height;
    param->internalCsp = X265_CSP_I420;
    param->internalBitDepth = 10;
    param->fpsNum = 25;
    param->fpsDenom = 1;
    param->bAnnexB = 1;
    param->bRepeatHeaders = 0;
    param->bEmitInfoSEI = 0;
    // x265 3.5 writes one stray bit into the VUI when its timing info is left out, which a strict
    // reader refuses as trailing data; with timing info the SPS is well formed.
    param->bEmitVUITimingInfo = 1;
    param->bEmitVUIHRDInfo = hrd ? 1 : 0;
    if (hrd) {
        param->rc.rateControlMode = X265_RC_ABR;
        param->rc.bitrate = 2000;
        param->rc.vbvMaxBitrate = 2000;
        param->rc.vbvBufferSize = 2000;
        param->rc.vbvBufferInit = 0.9;
        param->bEmitHRDSEI = 1;
    }
    param->vui.bEnableVideoSignalTypePresentFlag = 1;
    param->vui.bEnableVideoFullRangeFlag = 1;
    param->vui.bEnableColorDescriptionPresentFlag = 1;
    param->vui.colorPrimaries = 1;
    param->vui.transferCharacteristics = transfer;
    param->vui.matrixCoeffs = 1;
    x265_encoder* encoder = api->encoder_open(param);
    x265_picture* picture = api->picture_alloc();
    api->picture_init(param, picture);
    std::vector<std::uint16_t> y(static_cast<std::size_t>(width * height), luma);
    std::vector<std::uint16_t> chroma(static_cast<std::size_t>(width / 2 * (height / 2)), 512);
    picture->planes[0] = y.data();
    picture->planes[1] = chroma.data();
    picture->planes[2] = chroma.data();
    picture->stride[0] = width * 2;
    picture->stride[1] = width;
    picture->stride[2] = width;
    picture->bitDepth = 10;
    // x265 hands the parameter sets out again with the picture; each is kept once.
    const auto take = [&](x265_nal* nals, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* p = nals[i].payload;
            const std::size_t skip = p[2] == 1 ? 3 : 4;
            Bytes unit(p + skip, p + nals[i].sizeBytes);
            if (std::find(units.begin(), units.end(), unit) == units.end()) units.push_back(std::move(unit));
        }
    };
    x265_nal* nals = nullptr;
    std::uint32_t count = 0;
    api->encoder_headers(encoder, &nals, &count);
    take(nals, count);
    api->encoder_encode(encoder, &nals, &count, picture, nullptr);
    take(nals, count);
    while (api->encoder_encode(encoder, &nals, &count, nullptr, nullptr) > 0) take(nals, count);
    api->picture_free(picture);
    api->encoder_close(encoder);
    api->param_free(param);
    return units;
}

// The HEVC configuration record of the VPS, SPS and PPS, its profile bytes from the SPS.
inline Bytes hvcc_of(const std::vector<Bytes>& units) {
    Bytes record{1};
    for (const Bytes& unit : units) {
        if (((unit[0] >> 1) & 0x3F) != 33) continue;
        Bytes rbsp;
        int zeros = 0;
        for (std::size_t i = 2; i < unit.size() && rbsp.size() < 13; ++i) {
            if (zeros == 2 && unit[i] == 3) {
                zeros = 0;
                continue;
            }
            zeros = unit[i] == 0 ? zeros + 1 : 0;
            rbsp.push_back(unit[i]);
        }
        record.insert(record.end(), rbsp.begin() + 1, rbsp.begin() + 13);
    }
    record.insert(record.end(), {0xF0, 0x00, 0xFC, 0xFD, 0xFA, 0xFA, 0, 0, 0x0F, 3});
    for (const unsigned type : {32u, 33u, 34u}) {
        for (const Bytes& unit : units) {
            if (((unit[0] >> 1) & 0x3Fu) != type) continue;
            record.push_back(static_cast<std::uint8_t>(0x80 | type));
            heif_fixture::put(record, 1, 2);
            heif_fixture::put(record, unit.size(), 2);
            record.insert(record.end(), unit.begin(), unit.end());
        }
    }
    return record;
}

// A 10-bit grey HEIC of `luma` (full range, neutral chroma), BT.709 primaries and matrix.
inline Bytes main10_heic(int width, int height, std::uint16_t luma, std::uint16_t transfer, bool hrd = false) {
    const std::vector<Bytes> units = encode_main10(width, height, luma, transfer, hrd);
    heif_fixture::HandMade made;
    made.file_type = heif_fixture::ftyp("heix", {"mif1", "heix"});
    Bytes colour{'n', 'c', 'l', 'x'};
    heif_fixture::put(colour, 1, 2);
    heif_fixture::put(colour, transfer, 2);
    heif_fixture::put(colour, 1, 2);
    colour.push_back(0x80);
    made.properties = {heif_fixture::ispe(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)),
                       heif_fixture::box("hvcC", hvcc_of(units)), heif_fixture::box("colr", colour)};
    made.coded.clear();
    for (const Bytes& unit : units) {
        const unsigned type = (unit[0] >> 1) & 0x3F;
        if (type >= 32 && type <= 34) continue;
        heif_fixture::put(made.coded, unit.size(), 4);
        made.coded.insert(made.coded.end(), unit.begin(), unit.end());
    }
    return made.bytes();
}

} // namespace brivanta::image::hevc_fixture
