/*
 * Checks a recording's WAV tracks from both sides: WavTrackWriter turns float samples into 16-bit
 * stereo, and WavTrackReader walks a file's chunks and hands the samples back as floats. The
 * helpers build RIFF files byte by byte, so a test can make what the writer would not, such as
 * swapped chunks, wrong sizes or other formats. Refusals are matched by their English message,
 * which shows that the intended check stopped the file and not another one.
 */
#include "recording/wav_track.hpp"

#include <sys/stat.h>
#include <utime.h>

#include <cmath>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "recording/audio_wav_blocks.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, whatever the byte order of the machine: 0x01020304 is stored as 04 03 02 01.
void put32(Bytes& out, std::uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// Appends the four-character id, the size, the body and, after an odd body, one pad byte. The size
// leaves the pad out: 3 bytes are stored with size 3 but take 8 + 3 + 1 = 12 bytes. The id must
// have at least four characters, since four are copied.
void chunk(Bytes& out, const char* id, const Bytes& body) {
    out.insert(out.end(), id, id + 4);
    put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 != 0) out.push_back(0);
}

// The fmt body of 48 kHz stereo 16-bit PCM, which the reader requires. Byte 14 is the low byte of
// the bits per sample; a row further down sets it to 8.
const Bytes kFmt{1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0x00, 0xEE, 0x02, 0, 4, 0, 16, 0};

// A RIFF file of the given chunks, its size field true unless `riff_delta` shifts it.
Bytes riff(const std::vector<std::pair<const char*, Bytes>>& chunks, int riff_delta = 0) {
    Bytes body{'W', 'A', 'V', 'E'};
    for (const auto& [id, data] : chunks) chunk(body, id, data);
    Bytes out{'R', 'I', 'F', 'F'};
    // The size counts "WAVE" and the chunks but not these first 8 bytes. With a 16-byte fmt and 12
    // bytes of data it is 4 + 24 + 20 = 48; a riff_delta of 1 makes it claim 49.
    put32(out, static_cast<std::uint32_t>(static_cast<int>(body.size()) + riff_delta));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Frames (left, right) as 16-bit little-endian samples.
Bytes pcm(const std::vector<std::int16_t>& samples) {
    Bytes out;
    for (const auto s : samples) {
        out.push_back(static_cast<std::uint8_t>(s));
        // The cast makes the shift work on the bit pattern: -2 is 0xFFFE and gives FE, then FF.
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    return out;
}

std::filesystem::path write_file(const testing::TempDataDir& dir, const Bytes& bytes, const char* name = "system.wav") {
    const auto path = dir.path() / name;
    // The unnamed stream closes at the end of the statement, so the file is complete when its path
    // is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

Bytes read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WavTrack, SamplesAreScaledBy32767AndReadBackBy32768) {
    testing::TempDataDir dir;
    const auto path = dir.path() / "mic.wav";
    auto writer = WavTrackWriter::create(path);
    ASSERT_TRUE(writer) << writer.error().message().en;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> samples{1.0f, -1.0f, 2.0f, -3.0f, nan, 0.5f, -0.25f, 0.00002f};
    ASSERT_TRUE(writer->write(samples));
    // An empty block is accepted and adds nothing, as the comparison of the whole file shows.
    ASSERT_TRUE(writer->write({}));
    ASSERT_TRUE(writer->finish());

    // Values beyond ±1 are clamped first, NaN becomes 0, and the product is cut toward zero: 0.5 *
    // 32767 = 16383.5 gives 16383, and -0.25 * 32767 = -8191.75 gives -8191. The lowest value is
    // therefore -32767, not -32768.
    const Bytes expected_samples = pcm({32767, -32767, 32767, -32767, 0, 16383, -8191, 0});
    Bytes expected = wav_track_header(16);
    expected.insert(expected.end(), expected_samples.begin(), expected_samples.end());
    EXPECT_EQ(read_bytes(path), expected);
    EXPECT_EQ(expected[4], 52);  // RIFF size = 16 + 36

    auto reader = WavTrackReader::open(path);
    ASSERT_TRUE(reader) << reader.error().message().en;
    EXPECT_EQ(reader->total_frames(), 4u);
    // Asking for more than the track holds is allowed; the block then has just the 4 frames that
    // are there.
    const auto back = reader->read(48'000);
    ASSERT_TRUE(back);
    const std::vector<float> decoded{32767 / 32768.0f, -32767 / 32768.0f, 32767 / 32768.0f, -32767 / 32768.0f,
                                     0, 16383 / 32768.0f, -8191 / 32768.0f, 0};
    EXPECT_EQ(*back, decoded);
}

TEST(WavTrack, AnIncompleteFrameIsNotWritten) {
    testing::TempDataDir dir;
    auto writer = WavTrackWriter::create(dir.path() / "system.wav");
    ASSERT_TRUE(writer);
    const std::vector<float> three{0.1f, 0.2f, 0.3f};
    const auto refused = writer->write(three);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Audio samples do not contain complete stereo frames");
    // Three samples are one and a half frames, and the block is refused as a whole: the first,
    // complete frame is not kept either.
    EXPECT_EQ(writer->data_bytes(), 0u);
    // The refusal leaves the writer usable, so it can still close an empty track.
    EXPECT_TRUE(writer->finish());
}

TEST(WavTrack, ATrackStillBeingWrittenCannotBeRead) {
    testing::TempDataDir dir;
    const auto path = dir.path() / "system.wav";
    auto writer = WavTrackWriter::create(path);
    ASSERT_TRUE(writer);
    const std::vector<float> frames(20'000, 0.25f);  // past the write buffer
    ASSERT_TRUE(writer->write(frames));
    // The writer holds its lock until finish, so the same path is refused here and opens at the
    // end of the test.
    const auto locked = WavTrackReader::open(path);
    ASSERT_FALSE(locked);
    EXPECT_TRUE(locked.error().message().en.starts_with("Could not lock recording WAV for reading (it may still be written): "));
    // An unfinished track (sizes 36 and 0) holding samples has the wrong lengths, whoever reads it.
    std::filesystem::copy_file(path, dir.path() / "copy.wav");
    // The copy is a file of its own without the lock, so the open gets as far as the header and
    // fails there.
    const auto unfinished = WavTrackReader::open(dir.path() / "copy.wav");
    ASSERT_FALSE(unfinished);
    EXPECT_EQ(unfinished.error().message().en, "Recording WAV has invalid chunk lengths or is incomplete");
    ASSERT_TRUE(writer->finish());
    EXPECT_TRUE(WavTrackReader::open(path));
}

TEST(WavTrack, TheHeaderWalkAcceptsOnlyTheRecordingsFormat) {
    const Bytes frames = pcm({1, 2, 3, 4, 5, 6});
    Bytes stereo8 = kFmt;
    stereo8[14] = 8;
    std::vector<std::pair<const char*, Bytes>> many{{"fmt ", kFmt}, {"data", frames}};
    // Two chunks and 126 empty ones make 128, the highest count that opens; too_many adds the
    // 129th.
    for (int i = 0; i < 126; ++i) many.push_back({"junk", {}});
    auto too_many = many;
    too_many.push_back({"junk", {}});
    struct Case {
        const char* name;
        Bytes file;
        const char* refusal;  // nullptr: opens with `frames` frames
        std::uint64_t frames = 0;
    };
    // Most rows spoil one thing in a good file. "data of 6 bytes" is one and a half frames of 4
    // bytes. "data cut short" drops the last 4 bytes and lowers the RIFF size from 48 to 44 to
    // agree, so the mismatch left is the data chunk, which still claims 12 bytes where 8 remain.
    const Case cases[] = {
        {"plain", riff({{"fmt ", kFmt}, {"data", frames}}), nullptr, 3},
        {"data first, LIST between", riff({{"data", frames}, {"LIST", {1, 2, 3, 4}}, {"fmt ", kFmt}}), nullptr, 3},
        {"odd chunk with its pad byte", riff({{"fmt ", kFmt}, {"odd ", {9, 9, 9}}, {"data", frames}}), nullptr, 3},
        {"128 chunk headers", riff(many), nullptr, 3},
        {"129 chunk headers", riff(too_many), "Recording WAV exceeds the chunk count limit"},
        {"data of 6 bytes", riff({{"fmt ", kFmt}, {"data", {1, 2, 3, 4, 5, 6}}}), "Recording WAV data has an incomplete stereo frame"},
        {"RIFF size one too many", riff({{"fmt ", kFmt}, {"data", frames}}, 1), "Recording WAV has invalid chunk lengths or is incomplete"},
        {"not WAVE", [] { auto f = riff({{"fmt ", kFmt}}); f[8] = 'A'; return f; }(), "Recording audio is not RIFF WAV"},
        {"8-bit samples", riff({{"fmt ", stereo8}, {"data", frames}}), "Recording WAV must be 48 kHz stereo 16-bit PCM"},
        {"fmt of 18 bytes", riff({{"fmt ", Bytes(18, 0)}, {"data", frames}}), "Recording WAV is not the fixed PCM16 format"},
        {"two data chunks", riff({{"fmt ", kFmt}, {"data", frames}, {"data", frames}}), "Recording WAV has duplicate data chunks"},
        {"two fmt chunks", riff({{"fmt ", kFmt}, {"fmt ", kFmt}, {"data", frames}}), "Recording WAV has duplicate fmt chunks"},
        {"no fmt", riff({{"data", frames}}), "Recording WAV has no fmt chunk"},
        {"no data", riff({{"fmt ", kFmt}}), "Recording WAV has no data chunk"},
        {"data cut short", [&] { auto f = riff({{"fmt ", kFmt}, {"data", frames}}); f.resize(f.size() - 4); f[4] -= 4; return f; }(),
         "Recording WAV has invalid chunk lengths or is incomplete"},
    };
    for (const Case& c : cases) {
        testing::TempDataDir dir;
        const auto opened = WavTrackReader::open(write_file(dir, c.file));
        if (c.refusal == nullptr) {
            ASSERT_TRUE(opened) << c.name << ": " << opened.error().message().en;
            EXPECT_EQ(opened->total_frames(), c.frames) << c.name;
        } else {
            ASSERT_FALSE(opened) << c.name;
            EXPECT_EQ(opened.error().message().en, c.refusal) << c.name;
        }
    }
}

TEST(WavTrack, BlocksEndWithTheTrackAndRequestsAreBounded) {
    testing::TempDataDir dir;
    std::vector<std::int16_t> samples(2 * 30);
    // From index 33 on the product no longer fits 16 bits and wraps to a negative value.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 1000);
    auto reader = WavTrackReader::open(write_file(dir, riff({{"fmt ", kFmt}, {"data", pcm(samples)}})));
    ASSERT_TRUE(reader);
    // The two counts just outside the range. A refused read does not move the position, or the
    // counts below would not add up to 30 frames.
    for (const std::uint32_t frames : {0u, 48'001u}) {
        const auto refused = reader->read(frames);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, "A WAV read must request 1–48000 frames");
    }
    EXPECT_EQ(reader->read(20)->size(), 40u);
    // After 20 of 30 frames, 10 are left, which is 20 samples.
    const auto rest = reader->read(48'000);
    ASSERT_EQ(rest->size(), 20u);
    EXPECT_EQ((*rest)[0], 40'000.0f / 32768 - 65'536.0f / 32768);  // 40,000 wrapped into 16 bits
    // At the end of the track a read succeeds with an empty block, so a caller can loop until it
    // gets one.
    EXPECT_TRUE(reader->read(48'000)->empty());
}

TEST(WavTrack, AFileThatChangesBetweenReadsStopsTheReading) {
    testing::TempDataDir dir;
    const auto path = write_file(dir, riff({{"fmt ", kFmt}, {"data", pcm({1, 2, 3, 4, 5, 6, 7, 8})}}));
    auto reader = WavTrackReader::open(path);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->read(1));
    // Sets the file's times back and leaves its bytes alone, so the reader has to notice the
    // change from the file's metadata.
    const utimbuf old_times{1'000'000, 1'000'000};
    ASSERT_EQ(::utime(path.c_str(), &old_times), 0);
    const auto changed = reader->read(1);
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error().message().en, "Recording WAV changed while reading; mixing stopped");
    // The frame of the first read still counts; the refused read adds none.
    EXPECT_EQ(reader->frames_read(), 1u);
}

TEST(WavTrack, OnlyARegularFileIsRead) {
    testing::TempDataDir dir;
    const auto real = write_file(dir, riff({{"fmt ", kFmt}, {"data", pcm({1, 2})}}));
    // The link points to a WAV with valid content, so the refusal is about the link itself. The
    // directory in the loop gets the same message.
    std::filesystem::create_symlink(real, dir.path() / "link.wav");
    for (const auto& path : {dir.path() / "link.wav", dir.path()}) {
        const auto refused = WavTrackReader::open(path);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, "Recording WAV must be a local regular file, not a cloud placeholder or link");
    }
}

}  // namespace
}  // namespace brivanta::recording
