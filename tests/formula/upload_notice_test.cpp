/*
 * Checks that the upload notice is given once per data directory and names the service endpoint in
 * both languages.
 */
#include <gtest/gtest.h>

#include "formula/upload_notice.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::formula {
namespace {

TEST(FormulaUploadNotice, IsGivenOnceAndNamesTheService) {
    testing::TempDataDir dir;
    const translate::TranslationService service{"https://vision.example.org/v1", "m", "", ""};
    const auto first = formula_upload_notice_text(dir.path(), service);
    ASSERT_TRUE(first.has_value());
    // Position 0 means the English text starts with this sentence; the Chinese text only has to
    // contain the endpoint.
    EXPECT_EQ(first->en.find("Formula recognition sends a picture of the selected area to "
                             "https://vision.example.org/v1"),
              0u);
    EXPECT_NE(first->zh.find("https://vision.example.org/v1"), std::string::npos);
    EXPECT_FALSE(formula_upload_notice_text(dir.path(), service).has_value());
    // Another data directory has not shown it.
    testing::TempDataDir other;
    EXPECT_TRUE(formula_upload_notice_text(other.path(), service).has_value());
}

}  // namespace
}  // namespace brivanta::formula
