#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocr/ppocr/character_forms.hpp"

namespace brivanta::ocr::ppocr {
namespace {

// Characters at the given step centres (each one step wide), normalised with 8 input columns a
// step and full-width cells from 24 columns (three steps).
std::string normalised(const std::vector<std::string>& texts, const std::vector<int>& centres) {
    std::vector<CtcChar> chars;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto at = static_cast<std::uint64_t>(centres[i]);
        chars.push_back({texts[i], at, at + 1, 0.9f});
    }
    normalise_character_forms(chars, 8.0, 24.0);
    std::string text;
    for (const auto& c : chars)
        text += c.text;
    return text;
}

TEST(CharacterForms, FullWidthFormsStayOnlyInFullWidthCells) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        std::vector<int> centres;
        const char* want;
    };
    const Case cases[] = {
        // Four digits two steps apart: ASCII cells, whatever form the model chose.
        {"terminal digits", {"２", "2", "２", "２"}, {10, 12, 14, 16}, "2222"},
        // Digits and letters of every full-width range, in narrow cells.
        {"all ranges", {"０", "９", "Ａ", "Ｚ", "ａ", "ｚ"}, {1, 3, 5, 7, 9, 11}, "09AZaz"},
        // Between Chinese characters four steps apart the digit has a full-width cell.
        {"full-width between Chinese", {"第", "２", "行"}, {10, 14, 18}, "第２行"},
        // An ASCII digit between them sits closer, in a cell of two steps.
        {"ASCII between Chinese", {"第", "２", "行"}, {10, 12, 14}, "第2行"},
        // Alone, nothing shows a full-width cell.
        {"alone", {"７"}, {5}, "7"},
        // Full-width punctuation and Chinese characters keep their forms.
        {"other characters", {"：", "中", "，"}, {1, 3, 5}, "：中，"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normalised(c.texts, c.centres), c.want);
    }
}

TEST(CharacterForms, LettersOfOneShapeInBothCasesFollowTheWordsCapitals) {
    const auto read = [](const std::string& word) {
        std::vector<std::string> texts;
        std::vector<int> centres;
        for (std::size_t i = 0; i < word.size(); ++i) {
            texts.push_back(word.substr(i, 1));
            centres.push_back(static_cast<int>(2 * i));
        }
        return normalised(texts, centres);
    };
    struct Case {
        const char *read, *want;
    };
    for (const Case& c : {Case{"ocR", "OCR"}, Case{"sQL", "SQL"}, Case{"ocR test", "OCR test"},
                          Case{"Rox", "Rox"}, Case{"iOS", "iOS"}, Case{"macOS", "macOS"},
                          Case{"cox", "cox"}, Case{"OCR", "OCR"}, Case{"v2X", "v2X"}}) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(read(c.read), c.want);
    }
}

} // namespace
} // namespace brivanta::ocr::ppocr
