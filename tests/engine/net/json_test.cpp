// Reading never throws; numbers and strings are told apart; writing escapes.

#include <gtest/gtest.h>

#include "engine/net/json.h"

namespace engine {
namespace {

// A bare number is a complete value, but text after the value, a cut-off object and bytes that are
// not UTF-8 are refused. The error text is filled exactly when no value comes back, so a caller
// may test either.
TEST(JsonTest, ParseAcceptsOneValueAndRefusesTheRest) {
  struct Case {
    std::string_view text;
    bool ok;
  };
  for (const Case& c : {Case{R"({"success": true})", true}, Case{"[1, 2]", true}, Case{"12", true},
                        Case{"", false}, Case{"<html>Bad gateway</html>", false}, Case{R"({"a": 1} trailing)", false},
                        Case{R"({"a": )", false}, Case{"\xff\xfe", false}}) {
    std::string error;
    const auto value = parseJson(c.text, &error);
    EXPECT_EQ(value.has_value(), c.ok) << c.text;
    EXPECT_EQ(error.empty(), c.ok) << c.text;
  }
}

// No getter converts between types: "120" is not a number and 1 is not true. A fraction is an
// integer only when it is whole, so 12.0 gives 12 and 12.5 nothing. The huge value is 2^64 - 1,
// which is refused rather than wrapped round.
TEST(JsonTest, TypedMembersTellNumbersFromStrings) {
  const Json v = *parseJson(R"({"record": 120, "asText": "120", "whole": 12.0, "half": 12.5,
                                "huge": 18446744073709551615, "success": true, "flag": 1,
                                "user": "Ana", "records": [{"user": "a"}], "me": {"record": 3}})");
  EXPECT_EQ(jsonInt(v, "record"), 120);
  EXPECT_EQ(jsonInt(v, "asText"), std::nullopt);
  EXPECT_EQ(jsonInt(v, "whole"), 12);
  EXPECT_EQ(jsonInt(v, "half"), std::nullopt);
  EXPECT_EQ(jsonInt(v, "huge"), std::nullopt);
  EXPECT_EQ(jsonNumber(v, "half"), 12.5);
  EXPECT_EQ(jsonNumber(v, "asText"), std::nullopt);
  EXPECT_EQ(jsonBool(v, "success"), true);
  EXPECT_EQ(jsonBool(v, "flag"), std::nullopt);
  EXPECT_EQ(jsonString(v, "user"), "Ana");
  EXPECT_EQ(jsonString(v, "record"), std::nullopt);
  EXPECT_EQ(jsonString(v, "absent"), std::nullopt);
  ASSERT_NE(jsonChild(v, "records"), nullptr);
  EXPECT_EQ(jsonChild(v, "records")->size(), 1u);
  EXPECT_NE(jsonChild(v, "me"), nullptr);
  // A member that is present but a plain string gives null, just as an absent one would; the array
  // and the object above are returned.
  EXPECT_EQ(jsonChild(v, "user"), nullptr);
  // Not an object at all: every getter answers empty.
  EXPECT_EQ(jsonInt(Json::array({1}), "record"), std::nullopt);
}

TEST(JsonTest, WritingEscapesAndSurvivesBadUtf8) {
  Json body{{"username", "Zoë \"Z\" \\ ñ"}};
  const std::string text = writeJson(body);
  EXPECT_EQ(text, R"({"username":"Zoë \"Z\" \\ ñ"})");
  EXPECT_EQ(jsonString(*parseJson(text), "username"), "Zoë \"Z\" \\ ñ");
  // The byte 0xff can never occur in UTF-8. The writer must neither throw on it nor pass it
  // through, since the parser would then refuse the text.
  const std::string bad = writeJson(Json{{"nick", std::string("a\xff")}});
  EXPECT_TRUE(parseJson(bad).has_value()) << bad;
}

}  // namespace
}  // namespace engine
