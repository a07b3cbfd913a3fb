// fuzz-links: lumetra_ocr
// Feeds arbitrary bytes to the OCR readers of outside text: the model manifests (the first byte
// picks Tiny or Small; a Small one that reads is checked against the built-in Tiny manifest, and
// each asset's download sources are derived) and the timing log, whose kept lines are read back
// when a line is appended. Every input must end in a manifest or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "ocr/ppocr/manifest.hpp"
#include "ocr/ppocr/warmup.hpp"
#include "scratch_directory.hpp"

namespace {

namespace fs = std::filesystem;
using namespace brivanta::ocr;
using namespace brivanta::ocr::ppocr;

void manifest(std::string_view text, OcrProfile profile) {
    const auto read = parse_ocr_manifest(text, profile);
    if (!read) return;
    for (const auto* asset : {&read->models.detection, &read->models.classification, &read->models.recognition,
                              &read->models.dictionary}) {
        (void)asset_download_sources(*asset);
    }
    if (profile == OcrProfile::Small) (void)check_small_manifest(*read, load_ocr_manifest(OcrProfile::Tiny).value());
}

void tiny_manifest(std::string_view text) { manifest(text, OcrProfile::Tiny); }
void small_manifest(std::string_view text) { manifest(text, OcrProfile::Small); }

// The text is the log found in the diagnostics folder when a line is appended.
void timing_log(std::string_view text) {
    {
        std::ofstream out(fuzz_scratch_directory() / "ocr-timing.jsonl", std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    append_capped_line(fuzz_scratch_directory(), R"({"kind":"fuzz"})");
}

constexpr void (*kReaders[])(std::string_view) = {tiny_manifest, small_manifest, timing_log};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    kReaders[data[0] % std::size(kReaders)]({reinterpret_cast<const char*>(data + 1), size - 1});
    return 0;
}
