/*
 * Assembles tiny MP4 files byte by byte and checks what read_mp4_metadata makes of them. The
 * helpers nest: put32 writes numbers, box wraps a payload with its size and type, and track and
 * moov combine boxes into a movie, which probe_bytes writes to disk and reads back. A probe ends
 * in one of four ways: metadata, an unusable file, a cancellation or a read error. One test uses a
 * recording made by the support code instead of handmade bytes.
 */
#include "recording/recording_library_metadata.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/published_recording.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

using Bytes = std::vector<std::uint8_t>;

// MP4 numbers are big-endian, so the highest byte goes first: 12 becomes 0, 0, 0, 12.
void put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// The size field counts its own four bytes and the four of the type, so a payload of 4 bytes gives
// a box of size 12. The type must have at least four characters, as exactly four are copied.
Bytes box(const char* type, const Bytes& payload) {
    Bytes b;
    put32(b, static_cast<std::uint32_t>(payload.size() + 8));
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes ftyp() { return box("ftyp", {'i', 's', 'o', 'm', 0, 0, 2, 0}); }
Bytes mdat() { return box("mdat", {1, 2, 3, 4}); }

// Version 0 movie header.
Bytes mvhd(std::uint32_t timescale, std::uint32_t duration) {
    // Twelve zero bytes stand for version, flags and the two timestamps, which puts the timescale
    // at payload offset 12 and the duration at 16.
    Bytes p(12, 0);
    put32(p, timescale);
    put32(p, duration);
    p.resize(96, 0);
    return box("mvhd", p);
}

// Entries are 16.16 fixed point, where 0x00010000 is 1.0, except the last column, which is 2.30,
// so 0x40000000 is 1.0 there. In the quarter turn 0xFFFF0000 is -1.0.
constexpr std::uint32_t kUpright[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
constexpr std::uint32_t kQuarterTurn[9] = {0, 0x00010000, 0, 0xFFFF0000, 0, 0, 0, 0, 0x40000000};

// Version 0 track header with a 16.16 size.
Bytes tkhd(std::uint32_t width_fixed, std::uint32_t height_fixed, const std::uint32_t (&matrix)[9] = kUpright) {
    // In version 0 the matrix starts at payload offset 40, followed directly by width and height.
    Bytes p(40, 0);
    for (const std::uint32_t m : matrix) put32(p, m);
    put32(p, width_fixed);
    put32(p, height_fixed);
    return box("tkhd", p);
}

Bytes hdlr(const char* kind) {
    // The handler type sits at payload offset 8, after version, flags and a reserved word.
    Bytes p(8, 0);
    p.insert(p.end(), kind, kind + 4);
    p.resize(24, 0);
    return box("hdlr", p);
}

// The sample table stays empty: these cases need just the header and the handler kind.
Bytes track(const Bytes& header, const char* kind) {
    return box("trak", cat({header, box("mdia", cat({hdlr(kind), box("minf", box("stbl", {}))}))}));
}

Bytes moov(std::initializer_list<Bytes> children) { return box("moov", cat(children)); }

// Truncates and rewrites the same clip.mp4 on each call, so one case leaves nothing behind for the
// next.
RecordingProbe probe_bytes(const testing::TempDataDir& dir, const Bytes& bytes) {
    const auto path = dir.path() / "clip.mp4";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<std::streamsize>(bytes.size()));
    return read_mp4_metadata(path);
}

using Dims = std::pair<std::uint32_t, std::uint32_t>;

TEST(Mp4Metadata, ReadsSizeAndDurationOrRefusesTheFile) {
    testing::TempDataDir dir;
    const Bytes video1080 = track(tkhd(1920u << 16, 1080u << 16), "vide");
    // The loop gives four nested stbl boxes. With the stbl, minf, mdia, trak and moov around them
    // the file is nine levels deep.
    Bytes deep = box("stbl", {});
    for (int i = 0; i < 3; ++i) deep = box("stbl", deep);
    const Bytes too_deep = moov({box("trak", box("mdia", box("minf", box("stbl", deep))))});
    // 300 valid, empty boxes of 8 bytes: the file is small and well formed, and it is the number
    // of boxes that gets it refused.
    Bytes many;
    for (int i = 0; i < 300; ++i) many = cat({many, box("free", {})});
    Bytes runs_past = box("moov", {});
    // Byte 3 is the lowest byte of the big-endian size, so the size goes from 8 to 64.
    runs_past[3] = 0x40;  // claims 64 bytes, holds 8
    struct Case {
        const char* name;
        Bytes file;
        std::optional<RecordingMetadata> found;  // none: unusable
    };
    const auto nanos = [](std::int64_t ms) { return std::chrono::nanoseconds(ms * 1'000'000); };
    // Duration is units divided by timescale: 900 / 600 and 72000 / 48000 both give 1.5 s. A
    // quarter turn swaps width and height. A doubtful value costs just that field: a fractional
    // width drops the dimensions and a second movie header drops the duration, while the rest is
    // still reported. A broken box structure makes the whole file unusable.
    const Case cases[] = {
        {"mdat before moov", cat({ftyp(), mdat(), moov({mvhd(1000, 61500), video1080})}), RecordingMetadata{Dims{1920, 1080}, nanos(61500)}},
        {"moov before mdat", cat({ftyp(), moov({mvhd(1000, 61500), video1080}), mdat()}), RecordingMetadata{Dims{1920, 1080}, nanos(61500)}},
        {"quarter turn", cat({ftyp(), moov({mvhd(600, 900), track(tkhd(1920u << 16, 1080u << 16, kQuarterTurn), "vide")}), mdat()}),
         RecordingMetadata{Dims{1080, 1920}, nanos(1500)}},
        {"fractional width", cat({ftyp(), moov({mvhd(1000, 2000), track(tkhd((1920u << 16) | 0x8000, 1080u << 16), "vide")}), mdat()}),
         RecordingMetadata{std::nullopt, nanos(2000)}},
        {"audio only", cat({ftyp(), moov({mvhd(48000, 72000), track(tkhd(0, 0), "soun")}), mdat()}), RecordingMetadata{std::nullopt, nanos(1500)}},
        {"second video track loses", cat({ftyp(), moov({mvhd(1000, 10), track(tkhd(64u << 16, 48u << 16), "soun"), track(tkhd(320u << 16, 180u << 16), "vide"), video1080}), mdat()}),
         RecordingMetadata{Dims{320, 180}, nanos(10)}},
        {"two movie headers", cat({ftyp(), moov({mvhd(1000, 61500), mvhd(1000, 500), video1080}), mdat()}), RecordingMetadata{Dims{1920, 1080}, std::nullopt}},
        {"no mdat", cat({ftyp(), moov({mvhd(1000, 61500), video1080})}), std::nullopt},
        {"no ftyp", cat({mdat(), moov({mvhd(1000, 61500), video1080})}), std::nullopt},
        {"two moov", cat({ftyp(), moov({}), moov({}), mdat()}), std::nullopt},
        {"box past its parent", cat({ftyp(), box("moov", runs_past), mdat()}), std::nullopt},
        {"box past the file", cat({ftyp(), mdat(), runs_past}), std::nullopt},
        {"header cut short", cat({ftyp(), mdat(), Bytes{0, 0, 0}}), std::nullopt},
        {"too many boxes", cat({ftyp(), mdat(), many}), std::nullopt},
        {"too deep", cat({ftyp(), too_deep, mdat()}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordingProbe probe = probe_bytes(dir, c.file);
        if (!c.found) {
            EXPECT_TRUE(std::holds_alternative<ProbeUnusable>(probe));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<RecordingMetadata>(probe));
        EXPECT_EQ(std::get<RecordingMetadata>(probe), *c.found);
    }
}

TEST(Mp4Metadata, CancelsAndRefusesLinksAndFolders) {
    testing::TempDataDir dir;
    const Bytes file = cat({ftyp(), moov({mvhd(1000, 61500), track(tkhd(64u << 16, 48u << 16), "vide")}), mdat()});
    (void)probe_bytes(dir, file);
    // The callback returns true from its sixth call on, so the walk has already begun when it is
    // told to stop.
    int asked = 0;
    // Cancelled in the middle of the walk: no partial result.
    EXPECT_TRUE(std::holds_alternative<ProbeCancelled>(read_mp4_metadata(dir.path() / "clip.mp4", [&] { return ++asked > 5; })));
    // The link points to a readable clip, so the refusal comes from it being a link.
    std::filesystem::create_symlink(dir.path() / "clip.mp4", dir.path() / "link.mp4");
    EXPECT_TRUE(std::holds_alternative<ProbeUnusable>(read_mp4_metadata(dir.path() / "link.mp4")));
    std::filesystem::create_directory(dir.path() / "folder.mp4");
    EXPECT_TRUE(std::holds_alternative<ProbeUnusable>(read_mp4_metadata(dir.path() / "folder.mp4")));
    // A missing file is reported as an error, not as an unusable recording.
    EXPECT_TRUE(std::holds_alternative<core::Error>(read_mp4_metadata(dir.path() / "missing.mp4")));
}

TEST(Mp4Metadata, ReadsAPublishedRecording) {
    testing::TempDataDir dir;
    const auto published = dir.path() / "take.mp4";
    // 45 frames are expected to last 1.5 s, which is 30 frames a second.
    ASSERT_TRUE(testing::write_published_recording(published, 96, 64, 45));
    const RecordingProbe probe = read_mp4_metadata(published);
    ASSERT_TRUE(std::holds_alternative<RecordingMetadata>(probe));
    const auto& metadata = std::get<RecordingMetadata>(probe);
    EXPECT_EQ(metadata.dimensions, (Dims{96, 64}));
    ASSERT_TRUE(metadata.duration.has_value());
    EXPECT_NEAR(static_cast<double>(metadata.duration->count()) / 1e9, 1.5, 0.05);
}

}  // namespace
}  // namespace brivanta::recording
