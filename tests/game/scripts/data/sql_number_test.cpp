/*
 * Runs parseNumber over a table of texts, one named test per NumberCase, and compares the returned
 * Number with the expected one, where std::nullopt stands for text that is no number.
 */
#include "game/scripts/data/sql_number.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace quobs {
namespace {

struct NumberCase {
  const char* text;
  Number expected;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumber, ReadsTextAsAWholeNumberOrNothing) {
  EXPECT_EQ(parseNumber(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// Fractions are cut toward zero, so "12.9" gives 12 and "-2.5" gives -2, while "1e300" lies beyond
// 64 bits and gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseNumber,
    testing::Values(NumberCase{"12", 12}, NumberCase{" 12\t", 12}, NumberCase{"-3", -3},
                    NumberCase{"+7", 7}, NumberCase{"0", 0}, NumberCase{"12.0", 12},
                    NumberCase{"12.9", 12}, NumberCase{"-2.5", -2}, NumberCase{"1e3", 1000},
                    NumberCase{"9223372036854775807", INT64_MAX}, NumberCase{"", std::nullopt},
                    NumberCase{"   ", std::nullopt}, NumberCase{"abc", std::nullopt},
                    NumberCase{"12abc", std::nullopt}, NumberCase{"1 2", std::nullopt},
                    NumberCase{"nan", std::nullopt}, NumberCase{"inf", std::nullopt},
                    NumberCase{"1e300", std::nullopt}, NumberCase{"+", std::nullopt}),
    [](const testing::TestParamInfo<NumberCase>& info) {
      // gtest needs unique names of letters, digits and underscores: "12.0" at index 5 becomes
      // "n5_12_0", and the index keeps the empty text's name from clashing.
      std::string name = "n" + std::to_string(info.index) + "_";
      for (const char* c = info.param.text; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

}  // namespace
}  // namespace quobs
