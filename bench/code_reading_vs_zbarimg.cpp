// code_reading_vs_zbarimg [RUNS]
//
// Reads the codes of a 1920 × 1080 capture of a busy screen (rows of text-like strokes) holding one
// code each: a QR code, an EAN-13 and a Code 128. For every screen and RUNS times (default 9), in
// alternation: the reading the capture window's "QR → copy" runs (`recognize_code_texts`, in
// process, on the captured pixels), the same as a whole process of this program on the screen's
// PGM file (start, file read, reading, exit), and `zbarimg --raw` on the same file. A read is right
// when it gives exactly the painted text and nothing else. Prints the medians and the reads.
// Needs zbarimg (Debian zbar-tools).
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "barcode/code_reading.hpp"
#include "barcode/qr_generation.hpp"

using namespace brivanta;
using Clock = std::chrono::steady_clock;

namespace {

// Sizes the painted screens and sets the row stride for pasting the QR code; a PGM read back takes
// its size from its own header.
constexpr std::uint32_t kWidth = 1920, kHeight = 1080;

// Paints an opaque grey rectangle. The `std::min` bounds cut off whatever reaches past the right
// or bottom edge, so a caller may start a block near the border; one that starts outside paints
// nothing.
void fill(image::BgraImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint8_t v) {
    for (std::uint32_t j = y; j < std::min(y + h, image.height); ++j) {
        for (std::uint32_t i = x; i < std::min(x + w, image.width); ++i) {
            auto* p = &image.pixels[(std::size_t{j} * image.width + i) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
}

// The seed is fixed and the generator restarts on each call, so every screen gets the same strokes
// and differs only in the code pasted over them.
image::BgraImage busy_screen() {
    image::BgraImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.assign(std::size_t{kWidth} * kHeight * 4, 235);
    std::mt19937 random(5);
    // Rows are 10 pixels high with 12 between them. The last starts at 1076 and would end at 1086,
    // so `fill` cuts it to four pixels.
    for (std::uint32_t line = 20; line < kHeight; line += 22) {
        for (std::uint32_t x = 10; x < kWidth - 20;) {
            const std::uint32_t w = 3 + random() % 9;
            // Strokes are 3 to 11 pixels wide in greys 40 to 99, and about one in seven is left
            // out, which gives gaps like those between words. `x` moves on either way.
            if (random() % 7 != 0) fill(image, x, line, w, 10, static_cast<std::uint8_t>(40 + random() % 60));
            x += w + 2 + random() % 4;
        }
    }
    return image;
}

struct Screen {
    std::string name;
    std::string text;
    image::BgraImage image;
};

// Builds the three test screens, each with the text a reader must return. The QR code comes from
// the program's own generator, the two linear codes from ZXing's writer.
std::vector<Screen> screens() {
    std::vector<Screen> made;
    {
        Screen qr{"QR", "https://example.org/二维码?id=1920", busy_screen()};
        // Without this code there is nothing to compare, so a failed generation ends the whole
        // program with status 2.
        const auto code = barcode::generate_qr_image(qr.text, 4, {32'000'000, 65'535}, {});
        if (!code) std::exit(2);
        // Goes row by row because the code and the screen have different strides. The top left
        // corner lands at x 1300, y 400; nothing is clipped here, so the code must stay within 620
        // × 680 pixels.
        for (std::uint32_t y = 0; y < code->height; ++y) {
            std::copy_n(code->pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * code->width * 4),
                        code->width * 4,
                        qr.image.pixels.begin() + static_cast<std::ptrdiff_t>((std::size_t{y + 400} * kWidth + 1300) * 4));
        }
        made.push_back(std::move(qr));
    }
    const std::pair<ZXing::BarcodeFormat, std::string> linear[] = {
        {ZXing::BarcodeFormat::EAN13, "4006381333931"}, {ZXing::BarcodeFormat::Code128, "LUMETRA-128/xyz"}};
    for (const auto& [format, text] : linear) {
        Screen screen{format == ZXing::BarcodeFormat::EAN13 ? "EAN-13" : "Code 128", text, busy_screen()};
        // Asks for a single row of modules, since bars look the same at every height; the loop
        // below scales them to 3 pixels a module and 90 pixels high.
        const auto bars = ZXing::MultiFormatWriter(format).setMargin(10).encode(text, 0, 1);
        // The white backing spans the margin modules too, so the strokes underneath do not run
        // into the quiet zone beside the bars.
        fill(screen.image, 700, 600, static_cast<std::uint32_t>(bars.width()) * 3, 90, 255);
        for (int i = 0; i < bars.width(); ++i) {
            if (bars.get(i, 0)) fill(screen.image, 700 + static_cast<std::uint32_t>(i) * 3, 600, 3, 90, 0);
        }
        made.push_back(std::move(screen));
    }
    return made;
}

void write_pgm(const image::BgraImage& image, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << image.width << ' ' << image.height << "\n255\n";
    // One byte a pixel, taken from green. The strokes and bars have equal blue, green and red, so
    // no other channel is needed for them.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) out.put(static_cast<char>(image.pixels[i + 1]));
}

// The counterpart of `write_pgm`, used by the `--read` process: grey goes back into blue, green
// and red with full alpha.
image::BgraImage read_pgm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    image::BgraImage image;
    int depth = 0;
    in >> magic >> image.width >> image.height >> depth;
    // Drops the single newline after the depth. Left in place, it would become the first pixel and
    // shift the whole image by one.
    in.get();
    // Stream buffer iterators take the bytes raw, where `>>` would skip pixel values that happen
    // to be whitespace.
    const std::vector<char> grey((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    image.pixels.resize(std::size_t{image.width} * image.height * 4);
    // Both bounds matter: a short file leaves the remaining pixels zero, and surplus bytes are
    // ignored.
    for (std::size_t i = 0; i < grey.size() && i * 4 < image.pixels.size(); ++i) {
        image.pixels[i * 4] = image.pixels[i * 4 + 1] = image.pixels[i * 4 + 2] = static_cast<std::uint8_t>(grey[i]);
        image.pixels[i * 4 + 3] = 255;
    }
    return image;
}

// The output and wall time of a whole command.
std::pair<std::string, double> timed_command(const std::string& command) {
    // The time covers the shell that `popen` starts as well. Both whole-process readings go
    // through here, so they carry the same extra cost.
    const auto start = Clock::now();
    std::string output;
    // If the pipe cannot be opened the output stays empty, which the caller counts as a wrong
    // read.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        // `pclose` waits for the command to end, so its exit is inside the measured time.
        pclose(pipe);
    }
    return {output, std::chrono::duration<double, std::milli>(Clock::now() - start).count()};
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper middle
// value: of four, the third. No values give 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // The child side of the "whole" measurement: `main` below starts this same program with
    // `--read` and the PGM path.
    if (argc == 3 && std::string(argv[1]) == "--read") {
        const auto texts = barcode::recognize_code_text(read_pgm(argv[2]), {});
        if (!texts) return 1;
        // Written without a newline, because the parent compares the output with the painted text
        // byte for byte.
        std::fwrite(texts->data(), 1, texts->size(), stdout);
        return 0;
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
    const std::string self = argv[0];
    std::printf("%-9s %14s %14s %14s   reads right (ours in process / ours whole / zbarimg)\n", "code",
                "in process ms", "whole ms", "zbarimg ms");
    for (const auto& screen : screens()) {
        // The process id keeps two runs at the same time from sharing a file. The three screens
        // use the same name in turn, each written before its runs and removed after them.
        const std::string path = "/tmp/code_reading_vs_zbarimg_" + std::to_string(getpid()) + ".pgm";
        write_pgm(screen.image, path);
        std::vector<double> ours, whole, zbar;
        int ours_right = 0, whole_right = 0, zbar_right = 0;
        for (int run = 0; run < runs; ++run) {
            // The reading consumes its image, so each run needs a fresh copy; it is made before
            // the clock starts and is not part of the time.
            auto copy = screen.image;
            const auto start = Clock::now();
            const auto texts = barcode::recognize_code_texts(std::move(copy), {});
            ours.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            // Adds 1 only for a list holding exactly the painted text; a failed reading, a second
            // text or an altered one adds 0.
            ours_right += texts && *texts == std::vector<std::string>{screen.text};
            // The quotes keep a program path with spaces in one piece for the shell.
            const auto [mine, mine_ms] = timed_command("'" + self + "' --read " + path);
            whole.push_back(mine_ms);
            whole_right += mine == screen.text;
            const auto [theirs, theirs_ms] = timed_command("zbarimg --quiet --raw -Sbinary " + path + " 2>/dev/null");
            zbar.push_back(theirs_ms);
            // The output is compared whole, so any extra byte makes the read count as wrong.
            zbar_right += theirs == screen.text;
        }
        std::remove(path.c_str());
        std::printf("%-9s %14.1f %14.1f %14.1f   %d/%d / %d/%d / %d/%d\n", screen.name.c_str(), median(ours),
                    median(whole), median(zbar), ours_right, runs, whole_right, runs, zbar_right, runs);
    }
    return 0;
}
