#include "law_index.h"
#include "persian_text.h"

#include <gtest/gtest.h>

using namespace kelvora::server;

TEST(PersianText, NormalFormTable) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"۱۲۳۴۵۶۷۸۹۰", "1234567890"},
        {"٠١٢٣٤٥٦٧٨٩", "0123456789"},
        {"علي", "علی"},            // Arabic yeh
        {"موسى", "موسی"},          // alef maksura
        {"مالك", "مالک"},          // Arabic kaf
        {"می\u200cشود", "می شود"}, // zero-width non-joiner
        {"  ماده \t ۱۲ \n", "ماده 12"},
        {"Case ABC", "Case ABC"}, // letter case is kept
    };
    for (const auto &[input, output] : cases) {
        EXPECT_EQ(normalizeText(input), output) << input;
    }
}

TEST(PersianText, QueriesAreBuiltFromWordsOnly) {
    // Quotes and operators in user input never reach the full-text syntax.
    EXPECT_EQ(law_index::allWordsQuery("\"فسخ\" OR (NEAR"), "\"فسخ\"* AND \"OR\"* AND \"NEAR\"*");
    EXPECT_EQ(law_index::allWordsQuery("?!"), "");
    // Stop words and repeats add nothing to a described situation.
    EXPECT_EQ(law_index::anyWordQuery("در خودرو و خودرو را"), "\"خودرو\"*");
}

TEST(PersianText, ExcerptCentresOnTheMatchWithoutBreakingWords) {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "واژه" + std::to_string(i) + " ";
    text += "هدف ";
    for (int i = 0; i < 60; ++i)
        text += "پس" + std::to_string(i) + " ";
    const std::string excerpt = law_index::excerpt(text, "هدف", 120);
    EXPECT_NE(excerpt.find("هدف"), std::string::npos);
    EXPECT_EQ(excerpt.rfind("… ", 0), 0u);
    EXPECT_LE(codePointCount(excerpt), 130u);
    // Every word of the excerpt is a whole word of the text.
    for (const auto &word : searchWords(excerpt)) {
        EXPECT_NE(text.find(word + " "), std::string::npos) << word;
    }
}
