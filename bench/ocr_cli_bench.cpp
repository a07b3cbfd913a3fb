// Text recognition of generated 1920 × 1080 screenshots by `lumetra-cli --ocr-file` against the
// `tesseract` command, run in alternation. Reports the median wall time per image, the character
// error rate and the peak memory of both (measured by /usr/bin/time).

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/png/save.hpp"
#include "selftest/text_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// The last of 24 lines has its baseline at 60 + 23 * 42 = 1026, inside the 1080 rows.
constexpr int kImages = 5;
constexpr int kLines = 24;

// One index picks from both tables, and it is reduced by this table's size, so the two must stay
// equally long.
const std::array<const char*, 8> kChinese = {"文件管理", "设置中心", "网络连接", "用户账户",
                                             "系统更新", "存储空间", "显示亮度", "隐私保护"};
const std::array<const char*, 8> kEnglish = {
    "Open recent files", "Display settings", "Network status",   "Account details",
    "Check for updates", "Storage usage",    "Brightness level", "Privacy options"};

struct Screenshot {
    fs::path path;
    std::u32string truth; // without white space
};

// Drops spaces, tabs, line breaks and the ideographic space U+3000, so differences in word spacing
// or line layout don't count as errors. Working in code points makes a Chinese character weigh the
// same as a Latin letter.
std::u32string without_spaces(const std::string& utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::u32string out;
    for (const char32_t c : text.toStdU32String()) {
        if (c != U' ' && c != U'\n' && c != U'\t' && c != U'\r' && c != 0x3000) out += c;
    }
    return out;
}

// Levenshtein distance (insert, delete and replace cost 1 each) in a single row: before step i,
// row[j] is the distance between the first i - 1 characters of a and the first j of b. "pin"
// against "pen" gives 1; an empty a gives the length of b, so missing output costs every expected
// character.
std::size_t edit_distance(const std::u32string& a, const std::u32string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t next =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // The old row[j] is the diagonal neighbour of the next column, so it must be saved
            // before being overwritten.
            diagonal = row[j];
            row[j] = next;
        }
    }
    return row[b.size()];
}

// Draws the images and records what each one says. If one file can't be saved the result is empty,
// which the benchmark treats as a reason to skip.
std::vector<Screenshot> make_screenshots(const fs::path& folder) {
    (void)brivanta::selftest::render_text_fixture("x", 8, 8, 4,
                                             brivanta::selftest::FixtureBackground::Opaque);
    std::vector<Screenshot> shots;
    for (int n = 0; n < kImages; ++n) {
        QImage canvas(1920, 1080, QImage::Format_ARGB32);
        canvas.fill(QColor(246, 246, 248));
        QPainter painter(&canvas);
        QFont font("Noto Sans CJK SC");
        font.setPixelSize(26);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        std::string truth;
        for (int line = 0; line < kLines; ++line) {
            const std::size_t k = static_cast<std::size_t>(line + n * 3) % kChinese.size();
            const std::string text = std::string(kChinese[k]) + " " + kEnglish[k] + " " +
                                     std::to_string(100 * n + line) + " " +
                                     kChinese[(k + 1) % kChinese.size()];
            painter.drawText(60, 60 + line * 42, QString::fromStdString(text));
            truth += text;
        }
        // Painting has to be finished before the canvas memory is read.
        painter.end();
        std::vector<std::uint8_t> pixels(1920 * 1080 * 4);
        // Copied row by row through the scan lines, so the target is tightly packed at 1920 * 4
        // bytes per row.
        for (int y = 0; y < 1080; ++y)
            std::memcpy(pixels.data() + y * 1920 * 4, canvas.constScanLine(y), 1920 * 4);
        const fs::path path = folder / ("screen" + std::to_string(n) + ".png");
        if (!brivanta::image::save_png_file(1920, 1080, pixels, path)) return {};
        shots.push_back({path, without_spaces(truth)});
    }
    return shots;
}

struct Run {
    double seconds = 0;
    double peak_mib = 0;
    std::string output;
};

// Runs a command under /usr/bin/time; stdout to a file, the time line on stderr.
Run timed(const std::string& command, const fs::path& folder) {
    // Each run overwrites the same two files, so runs must not overlap and the output is read back
    // before returning.
    const fs::path out = folder / "out.txt", times = folder / "time.txt";
    // %e is the elapsed time in seconds and %M the peak resident memory in KiB. The -o option puts
    // them in their own file, apart from the command's discarded stderr.
    const std::string line = "/usr/bin/time -f '%e %M' -o '" + times.string() + "' " + command +
                             " > '" + out.string() + "' 2>/dev/null";
    Run run;
    if (std::system(line.c_str()) != 0) return run;
    std::ifstream(times) >> run.seconds >> run.peak_mib;
    run.peak_mib /= 1024.0;
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    run.output = text.str();
    return run;
}

// Takes a copy, so sorting leaves the caller's order alone. For an even count it returns the upper
// of the two middle values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Each image goes through both programs back to back, so slow changes in machine load affect them
// alike. Times and memory are kept per image, while character errors are summed over all images
// before dividing.
void BM_OcrCliAgainstTesseract(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / "lumetra-ocr-bench";
    fs::create_directories(folder);
    const auto shots = make_screenshots(folder);
    // Resolves the running executable and looks one folder above its own: /b/bench/prog leads to
    // /b/lumetra-cli.
    const fs::path cli =
        fs::canonical("/proc/self/exe").parent_path().parent_path() / "lumetra-cli";
    if (shots.empty() || !fs::exists(cli)) {
        state.SkipWithError("cannot make screenshots or find lumetra-cli");
        return;
    }
    // Tesseract reads Chinese only with chi_sim installed; otherwise English alone is what it has.
    const bool chinese = fs::exists("/usr/share/tesseract-ocr/5/tessdata/chi_sim.traineddata");
    const std::string languages = chinese ? "chi_sim+eng" : "eng";
    for (auto _ : state) {
        std::vector<double> ours_s, theirs_s, ours_mem, theirs_mem;
        std::size_t ours_errors = 0, theirs_errors = 0, total = 0;
        for (const auto& shot : shots) {
            const Run ours =
                timed("'" + cli.string() + "' --ocr-file '" + shot.path.string() + "'", folder);
            const Run theirs =
                timed("tesseract '" + shot.path.string() + "' - -l " + languages, folder);
            // Only lumetra-cli's output is JSON. If it doesn't parse or has no "text" string, text
            // stays empty and the whole image counts as errors.
            std::string text;
            try {
                text = nlohmann::json::parse(ours.output).at("text").get<std::string>();
            } catch (const nlohmann::json::exception&) {
            }
            ours_errors += edit_distance(without_spaces(text), shot.truth);
            theirs_errors += edit_distance(without_spaces(theirs.output), shot.truth);
            total += shot.truth.size();
            ours_s.push_back(ours.seconds);
            theirs_s.push_back(theirs.seconds);
            ours_mem.push_back(ours.peak_mib);
            theirs_mem.push_back(theirs.peak_mib);
        }
        // The benchmark's reported time is the median per image of lumetra-cli alone; Tesseract's
        // appears only as a counter. UseManualTime relies on this call in each iteration.
        state.SetIterationTime(median(ours_s));
        state.counters["lumetra_median_s"] = median(ours_s);
        state.counters["tesseract_median_s"] = median(theirs_s);
        // Errors per expected character: 6 errors in 600 characters give 0.01. Extra characters
        // count too, so the rate can exceed 1.
        state.counters["lumetra_cer"] =
            static_cast<double>(ours_errors) / static_cast<double>(total);
        state.counters["tesseract_cer"] =
            static_cast<double>(theirs_errors) / static_cast<double>(total);
        // Dereferencing the maximum needs at least one run, which the check for empty shots above
        // ensures.
        state.counters["lumetra_peak_MiB"] = *std::max_element(ours_mem.begin(), ours_mem.end());
        state.counters["tesseract_peak_MiB"] =
            *std::max_element(theirs_mem.begin(), theirs_mem.end());
        // At 0, Tesseract ran with English alone, and its error rate still counts the Chinese
        // characters, so the two rates are not comparable.
        state.counters["tesseract_chinese"] = chinese ? 1 : 0;
    }
    fs::remove_all(folder);
}
// One iteration already runs both programs on every image, so the library is kept from repeating
// it.
BENCHMARK(BM_OcrCliAgainstTesseract)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
