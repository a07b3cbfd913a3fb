// qr_paint_codes OUTPUT_FOLDER
//
// Paints the QR code set that bench/qr_cli_vs_zbarimg.sh reads, as grey PNG files: 256 codes
// alone, every combination of 8 payload kinds (the segment modes, ECI designators and character
// sets of real-world codes), 4 module sizes, short and long payloads, dark-on-light and inverted,
// clean and noisy; and 32 codes, each kind in each module size, on a 1920 × 1080 screen among
// lines of text-like strokes. Writes "expected.tsv" beside them: each file's name and the text a
// reader should give, as UTF-8 in hexadecimal. Everything comes from fixed seeds, so every run
// paints the same files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <iconv.h>
#include <png.h>

#include "selftest/qr_fixture.hpp"

namespace {

using namespace brivanta::selftest;

std::string latin1_to_utf8(const std::string& latin1) {
    std::string utf8;
    for (const unsigned char byte : latin1) {
        if (byte < 0x80) {
            utf8 += static_cast<char>(byte);
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

std::string utf8_to_shift_jis(const std::string& utf8) {
    const auto close = [](void* converter) { iconv_close(static_cast<iconv_t>(converter)); };
    const std::unique_ptr<void, decltype(close)> converter(iconv_open("SHIFT_JIS", "UTF-8"), close);
    std::string in = utf8;
    std::string out(utf8.size() * 2, '\0');
    char* in_at = in.data();
    char* out_at = out.data();
    std::size_t in_left = in.size();
    std::size_t out_left = out.size();
    if (converter.get() == reinterpret_cast<iconv_t>(-1) ||
        iconv(static_cast<iconv_t>(converter.get()), &in_at, &in_left, &out_at, &out_left) ==
            static_cast<std::size_t>(-1)) {
        std::cerr << "qr_paint_codes: no Shift-JIS form of " << utf8 << "\n";
        std::exit(1);
    }
    out.resize(out.size() - out_left);
    return out;
}

struct Payload {
    std::vector<QrSegment> segments;
    std::string want; // UTF-8
};

// Latin-1 phrases chosen to trip character-set guessing: runs of capital accented letters read
// as half-width katakana, and "£" or "¿" as Shift-JIS punctuation.
const char* const kLatin1[] = {"Caf\xe9 cr\xe8me \xa3"
                               "10",
                               "GR\xdc\xdf"
                               "E AUS K\xd6LN",
                               "\xc0\xc9\xce\xd5\xdc d\xe9j\xe0 vu",
                               "Se\xf1or Mu\xf1oz \xbf"
                               "a\xf1o?"};
const char* const kUtf8[] = {"Grüße aus Köln – 東京", "Привет, мир", "二维码 扫一扫",
                             "naïve café ½"};
const char* const kJapanese[] = {"こんにちは世界", "日本語のテキスト", "東京都渋谷区",
                                 "漢字とカタカナ"};
// Kanji mode holds only the double-byte characters of JIS X 0208.
const char* const kKanji[] = {"漢字モード", "日本語", "東京都", "二次元コード"};

std::string repeated(const std::string& text, bool long_payload) {
    return long_payload ? text + " " + text + " " + text + " " + text : text;
}

Payload make_payload(int kind, int index, bool long_payload) {
    const std::string number = std::to_string(index);
    const int pick = index % 4;
    switch (kind) {
    case 0: { // ASCII link, byte mode
        const std::string text =
            repeated("https://example.com/qr/" + number + "?q=test", long_payload);
        return {{{QrMode::Byte, text}}, text};
    }
    case 1: { // UTF-8 bytes without an ECI designator
        const std::string text = repeated(kUtf8[pick], long_payload) + " " + number;
        return {{{QrMode::Byte, text}}, text};
    }
    case 2: { // Latin-1 bytes without an ECI designator, the standard's default
        const std::string text = repeated(kLatin1[pick], long_payload) + " " + number;
        return {{{QrMode::Byte, text}}, latin1_to_utf8(text)};
    }
    case 3: { // ECI 3, Latin-1
        const std::string text = repeated(kLatin1[pick], long_payload) + " " + number;
        return {{{QrMode::Eci, {}, 3}, {QrMode::Byte, text}}, latin1_to_utf8(text)};
    }
    case 4: { // ECI 20, Shift-JIS
        const std::string text = repeated(kJapanese[pick], long_payload) + " " + number;
        return {{{QrMode::Eci, {}, 20}, {QrMode::Byte, utf8_to_shift_jis(text)}}, text};
    }
    case 5: { // ECI 26, UTF-8
        const std::string text = repeated(kUtf8[pick], long_payload) + " " + number;
        return {{{QrMode::Eci, {}, 26}, {QrMode::Byte, text}}, text};
    }
    case 6: { // Kanji mode, then the number in numeric mode
        // No spaces between the repetitions: a space is not a Kanji-mode character.
        const std::string once = kKanji[pick];
        const std::string text = long_payload ? once + once + once + once : once;
        return {{{QrMode::Kanji, utf8_to_shift_jis(text)}, {QrMode::Numeric, number}},
                text + number};
    }
    default: { // Shift-JIS bytes without an ECI designator
        const std::string text = repeated(kJapanese[pick], long_payload) + " " + number;
        return {{{QrMode::Byte, utf8_to_shift_jis(text)}}, text};
    }
    }
}

const char* const kKindNames[] = {"ascii", "utf8",  "latin1", "eci3",
                                  "eci20", "eci26", "kanji",  "sjis"};

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

bool write_grey_png(const std::filesystem::path& path, const std::vector<std::uint8_t>& grey,
                    std::uint32_t width, std::uint32_t height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_GRAY;
    const bool written =
        png_image_write_to_file(&image, path.c_str(), 0, grey.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: qr_paint_codes OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    std::ofstream expected(folder / "expected.tsv");
    std::mt19937 random(29);
    const auto below = [&random](std::uint32_t n) {
        return static_cast<std::uint32_t>(random() % n);
    };
    const std::uint32_t modules_px[] = {2, 3, 4, 6};
    int index = 0;
    const auto write = [&](const std::vector<std::uint8_t>& grey, std::uint32_t width,
                           std::uint32_t height, const std::string& name, const std::string& want) {
        if (!write_grey_png(folder / name, grey, width, height)) {
            std::cerr << "qr_paint_codes: cannot write " << name << "\n";
            std::exit(1);
        }
        expected << name << '\t' << hex(want) << '\n';
    };
    const auto encode = [&](const Payload& payload) {
        QrModules modules = encode_qr_segments(payload.segments);
        if (modules.size() == 0) {
            std::cerr << "qr_paint_codes: libqrencode refuses case " << index << "\n";
            std::exit(1);
        }
        return modules;
    };
    const auto name_of = [&](int kind, std::uint32_t module, bool long_payload, bool inverted,
                             const char* variant) {
        char name[96];
        std::snprintf(name, sizeof name, "%03d_%s_%upx_%s_%s_%s.png", index, kKindNames[kind],
                      module, long_payload ? "long" : "short", inverted ? "inverted" : "normal",
                      variant);
        return std::string(name);
    };
    // Codes alone on a margin of their own.
    for (int kind = 0; kind < 8; ++kind) {
        for (const std::uint32_t module : modules_px) {
            for (const bool long_payload : {false, true}) {
                for (const bool inverted : {false, true}) {
                    for (const bool noisy : {false, true}) {
                        ++index;
                        const Payload payload = make_payload(kind, index, long_payload);
                        const QrModules modules = encode(payload);
                        const std::uint32_t margin = 4 * module + 8 + below(40);
                        const std::uint32_t side = modules.size() * module + 2 * margin;
                        auto canvas = blank_image(side, side, inverted ? kBlack : kWhite);
                        draw_qr(canvas, modules, margin, margin, module, inverted ? kWhite : kBlack,
                                inverted ? kBlack : kWhite);
                        std::normal_distribution<float> noise(0.0f, noisy ? 24.0f : 0.0f);
                        std::vector<std::uint8_t> grey(static_cast<std::size_t>(side) * side);
                        for (std::size_t i = 0; i < grey.size(); ++i) {
                            // Noisy codes also lose contrast, as on a photographed screen.
                            float value = canvas.pixels[i * 4];
                            if (noisy) value = 40.0f + value * 0.7f + noise(random);
                            grey[i] = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
                        }
                        write(grey, side, side,
                              name_of(kind, module, long_payload, inverted,
                                      noisy ? "noisy" : "clean"),
                              payload.want);
                    }
                }
            }
        }
    }
    // Codes on a 1920 × 1080 screen among lines of text-like strokes.
    for (int kind = 0; kind < 8; ++kind) {
        for (const std::uint32_t module : modules_px) {
            ++index;
            const Payload payload = make_payload(kind, index, false);
            const QrModules modules = encode(payload);
            auto screen = blank_image(1920, 1080, kWhite);
            paint_text_lines(screen, static_cast<std::uint32_t>(index));
            const std::uint32_t side = modules.size() * module;
            draw_qr(screen, modules, 40 + below(1840 - side), 40 + below(1000 - side), module);
            std::vector<std::uint8_t> grey(static_cast<std::size_t>(1920) * 1080);
            for (std::size_t i = 0; i < grey.size(); ++i)
                grey[i] = screen.pixels[i * 4];
            write(grey, 1920, 1080, name_of(kind, module, false, false, "screen"), payload.want);
        }
    }
    return 0;
}
