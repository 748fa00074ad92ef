#include "server/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/messages.h"

namespace rankd {
namespace {

using nlohmann::json;

struct Hostile {
  const char* what;
  std::string text;
  // What a JSON parser must read back.
  std::string expected;
};

// The first byte is NUL, kept because the string is built by push_back and carries its own length.
std::string allControls() {
  std::string text;
  for (int c = 0; c < 0x20; ++c) text.push_back(static_cast<char>(c));
  return text;
}

// U+FFFD in UTF-8. It must be defined above the table, whose initializer copies it.
const std::string kReplacement = "\xef\xbf\xbd";

// Each byte of a malformed sequence becomes its own replacement: the cut letter e5 b0 gives two,
// f4 90 80 80 gives four. Text holding a NUL needs the explicit length, since a plain literal
// would end there.
const std::vector<Hostile> kHostile = {
    {"quotes and backslashes", R"(a"b\c\"d\\)", R"(a"b\c\"d\\)"},
    {"a name that closes the object", R"("},"position":0,"x":{")", R"("},"position":0,"x":{")"},
    {"every control character", allControls(), allControls()},
    {"DEL and a solidus", "\x7f/</script>", "\x7f/</script>"},
    {"two, three and four byte letters", "Zo\xc3\xab \xe5\xb0\x8f \xf0\x9f\x8e\xa9", "Zo\xc3\xab \xe5\xb0\x8f \xf0\x9f\x8e\xa9"},
    {"line and paragraph separators", "\xe2\x80\xa8\xe2\x80\xa9", "\xe2\x80\xa8\xe2\x80\xa9"},
    {"the highest code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    {"a lone continuation byte", "a\x80z", "a" + kReplacement + "z"},
    {"a letter cut at the end", "abc\xe5\xb0", "abc" + kReplacement + kReplacement},
    {"an overlong slash", "\xc0\xaf", kReplacement + kReplacement},
    {"an overlong three-byte form", "\xe0\x80\xaf", kReplacement + kReplacement + kReplacement},
    {"a surrogate", "\xed\xa0\x80", kReplacement + kReplacement + kReplacement},
    {"past U+10FFFF", "\xf4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
    {"bytes never in UTF-8", "\xfe\xff", kReplacement + kReplacement},
    {"a NUL byte", std::string("a\0b", 3), std::string("a\0b", 3)},
    {"empty", "", ""},
};

TEST(JsonWriter, AParserReadsBackEveryHostileName) {
  for (const Hostile& h : kHostile) {
    SCOPED_TRACE(h.what);
    std::string out;
    writeJsonString(out, h.text);
    // With exceptions off, bad JSON yields a discarded value, which fails the is_string check and
    // prints the output.
    json parsed = json::parse(out, nullptr, false);
    ASSERT_TRUE(parsed.is_string()) << out;
    EXPECT_EQ(parsed.get<std::string>(), h.expected) << out;
  }
}

// The listing answer as a DOM would write it, from the same data, names taken from the table above.
TEST(JsonWriter, TopTenBodyMatchesTheSameAnswerBuiltAsADom) {
  for (bool withOwn : {true, false}) {
    TopTen answer;
    std::vector<ListedEntry> entries;
    json records = json::array();
    for (std::size_t i = 0; i < kHostile.size() && i < 10; ++i) {
      entries.push_back({kHostile[i].text, static_cast<std::uint32_t>(2097151 - i)});
      records.push_back({{"user", kHostile[i].expected}, {"record", 2097151 - i}});
    }
    answer.records = makeTopRecords(std::move(entries));
    json expected{{"success", true}, {"records", records}};
    if (withOwn) {
      answer.own = ListedEntry{kHostile[7].text, 0};
      answer.position = 4294967296ULL;
      expected["record"] = {{"user", kHostile[7].expected}, {"record", 0}};
      expected["position"] = 4294967296ULL;
    }
    std::string body = topTenBody(answer);
    EXPECT_EQ(json::parse(body, nullptr, false), expected) << body;
  }
  EXPECT_EQ(topTenBody({}), R"({"success":true,"records":[]})");
}

TEST(JsonWriter, FailureBody) {
  std::string body = failureBody("bad \"thing\"\n");
  EXPECT_EQ(json::parse(body, nullptr, false), json({{"success", false}, {"error", "bad \"thing\"\n"}})) << body;
  EXPECT_EQ(json::parse(successBody()), json({{"success", true}}));
}

}  // namespace
}  // namespace rankd
