// The fonts each language file names exist on this machine, draw every character of
// that file, and its texts fit the places the screens give them.

#include <gtest/gtest.h>

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/scripts/utiles/lenguage.h"
#include "key_tree.h"

namespace quobs {
namespace {

const char* const kLangDir = QUOBS_LANG_DIR;

// Decodes UTF-8; a malformed sequence yields U+FFFD so it can never pass a coverage check.
std::vector<char32_t> codepoints(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    // The sequence length comes from the high bits of the first byte: 0xC3 >> 5 is 6, so two bytes
    // follow this path. A stray continuation byte such as 0xB1 matches no pattern and gets 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Also catches a sequence cut off by the end of the string, which keeps the inner loop from
    // reading past it. Only one byte is skipped, so decoding picks up again at the next one.
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For "ñ", bytes C3 B1, this leaves 3, and the loop then makes (3 << 6) | 0x31 =
    // 0xF1.
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = s[i + k];
      ok = ok && (cc >> 6) == 2;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // After a bad continuation byte only the first byte is dropped, because the byte that broke
    // the sequence may itself start a valid character.
    i += ok ? len : 1;
  }
  return out;
}

// Every text a player can read from a language file.
std::vector<std::string> allTexts(const nlohmann::json& table) {
  std::vector<std::string> out;
  for (const auto& [section, keys] : testing::keyTree()) {
    // Its values are font names for resolve(), not words shown to a player.
    if (section == "tipografia") continue;
    // The table is const, so table[section] needs the section to be there; the "" default covers
    // only a missing key.
    for (const auto& key : keys) out.push_back(table[section].value(key, ""));
  }
  for (const auto& r : table["archivements"]) {
    for (const char* f : {"name", "description", "description_long", "description_finish", "frase"})
      out.push_back(r.value(f, ""));
  }
  for (const auto& r : table["reward"]) out.push_back(r.value("name", ""));
  return out;
}

// Owns the matched pattern and frees it on destruction. The two strings are copies of their own
// and stay empty when nothing was resolved, which is how callers notice a failure.
struct ResolvedFont {
  std::string file;
  std::string family;
  FcCharSet* charset = nullptr;  // owned by pattern
  FcPattern* pattern = nullptr;
  ResolvedFont() = default;
  // A copy would destroy the same pattern twice. With copying deleted there is no implicit move
  // either, so resolve() hands the object out through a unique_ptr.
  ResolvedFont(const ResolvedFont&) = delete;
  ResolvedFont& operator=(const ResolvedFont&) = delete;
  ~ResolvedFont() {
    if (pattern) FcPatternDestroy(pattern);
  }
};

// Resolves a `tipografia` value the way the display does: a fontconfig pattern, best match.
std::unique_ptr<ResolvedFont> resolve(const std::string& name) {
  auto font = std::make_unique<ResolvedFont>();
  FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  // Each early return gives an object with an empty file and never a null pointer, so callers may
  // write resolve(name)->file without a check.
  if (!want) return font;
  // Both substitutions have to run before FcFontMatch: the first applies the configured rules, the
  // second fills in what the pattern left open. Without them the match could differ from the font
  // normally picked on this machine.
  FcConfigSubstitute(nullptr, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result;
  font->pattern = FcFontMatch(nullptr, want, &result);
  // The match is a separate pattern, so the request can be freed here, before the check for a
  // failed match, and no path leaks it.
  FcPatternDestroy(want);
  if (!font->pattern) return font;
  FcChar8* s = nullptr;
  // The returned string belongs to the pattern and must not be freed here; assigning it to a
  // std::string makes the copy that outlives the pattern.
  if (FcPatternGetString(font->pattern, FC_FILE, 0, &s) == FcResultMatch) font->file = reinterpret_cast<char*>(s);
  if (FcPatternGetString(font->pattern, FC_FAMILY, 0, &s) == FcResultMatch) font->family = reinterpret_cast<char*>(s);
  // If the pattern has no character set, charset keeps its null default, and the coverage test
  // stops on that.
  FcPatternGetCharSet(font->pattern, FC_CHARSET, 0, &font->charset);
  return font;
}

// "Comfortaa:bold" gives "Comfortaa". Without a colon find returns npos and the whole name is
// kept.
std::string familyOf(const std::string& pattern) { return pattern.substr(0, pattern.find(':')); }

std::string hex(char32_t cp) {
  char buf[16];
  // Pads to four digits, so 0xF1 prints as U+00F1. Eight digits, the most a 32-bit value needs,
  // still fit in the buffer with the prefix and the terminator.
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// Runs each test once per language. SDL_ttf and the open fonts are shared by the whole suite,
// while the language table is loaded anew for every test.
class LanguageFonts : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  // Fonts must be closed while SDL_ttf is still running, so TTF_Quit comes last. Null entries come
  // from opens that failed, and clearing the map leaves no pointer to a closed font.
  static void TearDownTestSuite() {
    for (auto& [key, font] : fonts())
      if (font) TTF_CloseFont(font);
    fonts().clear();
    TTF_Quit();
  }
  void SetUp() override {
    table_ = lenguage_.get(GetParam());
    // An unreadable file falls back to English, so without this check the test would measure
    // English texts under another language's name.
    ASSERT_EQ(lenguage_.loadedId(), GetParam());
  }

  // Cache of open fonts by file and size. A TTF_Font is opened at one size, so the same file at 13
  // and at 20 needs two entries.
  static std::map<std::pair<std::string, int>, TTF_Font*>& fonts() {
    static std::map<std::pair<std::string, int>, TTF_Font*> open;
    return open;
  }

  // Width in content units of text drawn in the font file at the size.
  static int width(const std::string& file, int size, const std::string& text) {
    // A reference into the map: a new key starts as null, and the assignment below stores the
    // opened font for later calls.
    TTF_Font*& font = fonts()[{file, size}];
    if (!font) font = TTF_OpenFont(file.c_str(), size);
    if (!font) {
      ADD_FAILURE() << "cannot open " << file << ": " << TTF_GetError();
      // Far wider than any place in the table, even after scaling by 0.6, so a font that cannot be
      // opened makes the fit checks fail too.
      return 1 << 20;
    }
    int w = 0, h = 0;
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return w;
  }

  Lenguage lenguage_{kLangDir};
  nlohmann::json table_;
};

TEST_P(LanguageFonts, BothFontsExistAndDrawEveryCharacter) {
  for (const char* kind : {"reg", "bold"}) {
    const std::string name = table_["tipografia"].value(kind, "");
    auto font = resolve(name);
    ASSERT_FALSE(font->file.empty()) << kind << " \"" << name << "\" resolves to no file";
    EXPECT_TRUE(std::filesystem::exists(font->file)) << font->file;
    // fontconfig always answers with something; a substitute family means the font is not installed.
    EXPECT_EQ(font->family, familyOf(name)) << kind << " \"" << name << "\" is not installed";
    ASSERT_NE(font->charset, nullptr);
    std::string missing;
    for (const auto& text : allTexts(table_)) {
      for (char32_t cp : codepoints(text)) {
        // Control characters such as line breaks have no glyph of their own, so a font is not
        // expected to cover them.
        if (cp < 0x20) continue;
        if (!FcCharSetHasChar(font->charset, cp)) {
          missing += hex(cp) + " in \"" + text + "\"\n";
          // One missing character is enough per text; this keeps the report to one line for each
          // text.
          break;
        }
      }
    }
    EXPECT_TRUE(missing.empty()) << kind << " " << font->file << " lacks:\n" << missing;
  }
}

using Texts = std::function<std::vector<std::string>(const nlohmann::json&)>;

// Where a text goes: font, size, a scale the screen applies, and the widest it may be there.
// Sizes are the smallest the screen falls back to (where it steps a text down, the last step);
// widths are those of the narrowest content area (320 wide).
struct Fit {
  const char* what;
  bool bold;
  int size;
  // Multiplies the width measured at size, so 1 means the text is drawn as measured.
  double scale;
  int maxWidth;
  // A function and not a list, because the texts depend on the language: the same row is run
  // against each language's table.
  Texts texts;
};

// Makes a function that reads the named keys of one section and wraps each text in before and
// after. keys("settings", {"nick"}, "", ":") measures the nickname label with its colon.
Texts keys(std::string section, std::vector<std::string> names, std::string before = "", std::string after = "") {
  // Captures by value, since the arguments are gone by the time a test calls the function.
  return [=](const nlohmann::json& t) {
    std::vector<std::string> out;
    for (const auto& k : names) out.push_back(before + t[section].value(k, "") + after);
    return out;
  };
}

Texts field(const char* name) {
  // Only the pointer is captured, so name must outlive the table; the rows pass string literals,
  // which do.
  return [=](const nlohmann::json& t) {
    std::vector<std::string> out;
    for (const auto& r : t["archivements"]) out.push_back(r.value(name, ""));
    return out;
  };
}

std::vector<std::string> prizeTexts(const nlohmann::json& t) {
  std::vector<std::string> out;
  for (const auto& r : t["reward"]) {
    std::string name = r.value("name", "");
    std::string type = r.value("type", "");
    // A "mixed" prize is shown with a power-up name joined to it, and either of the two may
    // follow, so both joined texts must fit.
    if (type == "mixed") {
      out.push_back(name + t["magias"].value("desactive", ""));
      out.push_back(name + t["magias"].value("mixed", ""));
    } else if (type != "modo") {
      // Other prizes are measured by name alone. "modo" is left out here because bonusTexts
      // measures it with other limits.
      out.push_back(name);
    }
  }
  return out;
}

std::vector<std::string> bonusTexts(const nlohmann::json& t) {
  std::vector<std::string> out;
  for (const auto& r : t["reward"])
    if (r.value("type", "") == "modo") out.push_back(r.value("name", "") + t["premio_caja"].value("premio", ""));
  return out;
}

std::vector<std::string> progressLines(const nlohmann::json& t) {
  const auto& s = t["logro_individual"];
  // Progress is measured with a five-digit figure, so the lines keep room for large counts.
  const std::string n = "12345";
  std::vector<std::string> out = {s.value("logro3", "") + "30"};
  // The figure stands between two pieces, as in logro1 + "12345" + logro1_1. "logro3" has no
  // second piece and ends with its number, which is why it is handled apart.
  for (const char* k : {"logro1", "logro2", "logro4", "logro5", "logro6", "logro7"})
    out.push_back(s.value(k, "") + n + s.value(std::string(k) + "_1", ""));
  return out;
}

std::vector<std::string> giftCounter(const nlohmann::json& t) {
  const auto& s = t["store"];
  // Two forms share the place: the text of falta alone, and a count between faltan and partidas,
  // measured with the two-digit 10.
  return {s.value("falta", ""), s.value("faltan", "") + " 10 " + s.value("partidas", "")};
}

const std::vector<Fit>& fits() {
  static const std::vector<Fit> table = {
      {"main menu mode labels", false, 15, 1, 100, keys("mainmenu", {"run", "tap"})},
      {"main menu button", false, 24, 1, 200, keys("mainmenu", {"menu", "exit"})},
      {"main menu entries", false, 20, 1, 260, keys("mainmenu", {"settings", "ranking", "archivements"})},
      {"settings switch labels", false, 20, 1, 120, keys("settings", {"music", "fx"})},
      {"settings switch values", false, 30, 1, 120, keys("settings", {"yes", "no"})},
      {"settings nickname label", false, 22, 1, 200, keys("settings", {"nick"})},
      {"settings language title", false, 30, 1, 280, keys("settings", {"lenguage"})},
      {"settings language name", false, 45, 1, 300, keys("settings", {"idioma"})},
      {"settings tabs", false, 20, 1, 130, keys("settings", {"info", "feedback"})},
      {"info card titles", false, 24, 1, 210, keys("info", {"musica", "agradecimientos", "desarrollado"})},
      {"info thanks lines", false, 12, 1, 200, keys("info", {"gracias1", "gracias2", "gracias3"})},
      {"feedback choices", false, 20, 1, 210, keys("feedback", {"feedback1", "feedback2", "feedback3"})},
      {"rate page heading", false, 17, 1, 300, keys("feedback", {"texto1"})},
      {"rate page lines", false, 13, 1, 300,
       keys("feedback", {"texto2", "texto3", "texto4", "texto5", "texto6", "texto7", "texto8", "texto9",
                         "texto10", "texto11", "texto12"})},
      {"rate page buttons", false, 15, 1, 210, keys("feedback", {"btn2", "btn3", "btn4", "btn5", "btn6"})},
      {"rate button", false, 15, 0.8, 210, keys("feedback", {"btn1"})},
      {"tutorial praise", true, 30, 1, 210, keys("tutorial", {"good"})},
      {"combo panel title", true, 24, 1, 210, keys("tutorial", {"tuto1"})},
      {"combo panel lines", true, 11, 1, 210, keys("tutorial", {"tuto2", "tuto3"})},
      {"mode panel title", true, 20, 1, 210, keys("tutorial", {"tuto_time1", "tuto_move1"})},
      {"mode panel line", true, 18, 0.7, 210, keys("tutorial", {"tuto_time2", "tuto_move2"})},
      {"mode panel small line", true, 10, 1, 215, keys("tutorial", {"tuto_time3"})},
      {"continue pill", true, 20, 1, 120, keys("tutorial", {"seguimos"})},
      {"nickname title", true, 28, 1, 300, keys("tutorial", {"nick"})},
      {"end banner", false, 30, 1, 260, keys("game", {"final"})},
      {"pause entries", false, 24, 1, 280, keys("game", {"restart", "mainmenu"})},
      {"power-up add label", false, 14, 1, 76, keys("game", {"add"}, "+ ")},
      {"clone once label", false, 10, 1, 86, keys("game", {"only"})},
      {"power-up hints", false, 14, 1, 310,
       keys("game", {"only_game", "tuto_atomize", "tuto_mixed", "tuto_desactive", "tuto_clone1", "tuto_clone2"})},
      {"power-up bar names", false, 12, 1, 100, keys("magias", {"atomize", "mixed", "desactive", "clone"})},
      {"shop labels", false, 8, 1, 60, keys("magias", {"atomize", "mixed", "desactive", "clone"})},
      {"buy tab line", false, 14, 1, 190, keys("magias", {"atomize", "mixed", "desactive", "clone"}, "+5 ")},
      {"shop upgrade line", false, 14, 1, 190, keys("store", {"seconds", "moves"}, "+2 ")},
      {"shop mode names", false, 8, 1, 60, keys("store", {"run", "tap"})},
      {"play", false, 25, 1, 250, keys("store", {"play"})},
      {"hub ranking caption", false, 10, 1, 70, keys("store", {"ranking"})},
      {"hub score captions", false, 15, 1, 75, keys("store", {"last", "record"})},
      {"hub gift counter", false, 15, 1, 300, giftCounter},
      {"share side pill label", true, 13, 1, 113, keys("store", {"share"})},
      {"share pill label", true, 18, 1, 260, keys("store", {"share"})},
      {"record band title", true, 30, 1, 320, keys("store", {"record"})},
      {"share badge words", true, 5, 1, 68, keys("share", {"descarga"})},
      {"gift box title", true, 30, 0.7, 215, keys("premio_caja", {"enhorabuena"})},
      // The card shrinks a prize that does not fit its 204 of room; no further than 0.6, to stay legible.
      {"gift box prizes", true, 40, 0.6, 204, prizeTexts},
      {"gift box bonus", true, 40, 0.65, 300, bonusTexts},
      {"gift box next game", false, 15, 1, 204, keys("premio_caja", {"proxima"})},
      {"gift box continue", true, 20, 1, 175, keys("premio_caja", {"seguimos"})},
      {"new record heading", true, 32, 1, 300, keys("record", {"nuevo"})},
      {"progress lines", false, 14, 1, 300, progressLines},
      {"achievement card names", true, 13, 1, 172, field("name")},
      {"achievement detail and unlocked names", true, 22, 1, 300, field("name")},
      {"achievement share names", true, 20, 1, 310, field("name")},

      {"achievement long descriptions", false, 14, 1, 300, field("description_long")},
      {"achievement unlocked texts", false, 14, 1, 300, field("description_finish")},
      {"achievement phrases", false, 16, 1, 300, field("frase")},
      {"achievement card phrases", false, 8, 1, 172, field("frase")},
  };
  return table;
}

TEST_P(LanguageFonts, TextsFitTheirPlaces) {
  // Copies the path out, because the ResolvedFont is destroyed at the end of this statement.
  const std::string reg = resolve(table_["tipografia"].value("reg", ""))->file;
  const std::string bold = resolve(table_["tipografia"].value("bold", ""))->file;
  ASSERT_FALSE(reg.empty());
  ASSERT_FALSE(bold.empty());
  for (const Fit& fit : fits()) {
    for (const std::string& text : fit.texts(table_)) {
      // Adding 0.5 rounds to the nearest unit and also absorbs floating-point error at the limit.
      // At scale 0.7 a text 300 wide becomes 210 and fits a place of 210, while 301 becomes 210.7,
      // rounds to 211 and fails.
      const int w = static_cast<int>(width(fit.bold ? bold : reg, fit.size, text) * fit.scale + 0.5);
      EXPECT_LE(w, fit.maxWidth) << fit.what << ": \"" << text << "\" is " << w << " wide at size " << fit.size;
    }
  }
}

// A locked card's description shares its line with the "?" at the left and the reward at the
// right (none on the last page): at its smallest size it must fit the room between them.
TEST_P(LanguageFonts, CardDescriptionsClearTheReward) {
  const std::string reg = resolve(table_["tipografia"].value("reg", ""))->file;
  const std::string bold = resolve(table_["tipografia"].value("bold", ""))->file;
  ASSERT_FALSE(reg.empty());
  ASSERT_FALSE(bold.empty());
  // All on one horizontal axis: the card's right edge is at 120 and the "?" is centred on -95.
  // kGap is kept free on both sides of the description, and kRewardInset between the reward and
  // the card's edge.
  constexpr int kCardRight = 120, kMarkX = -95, kGap = 4, kRewardInset = 8;
  // Half the width of the mark reaches its right edge: a "?" 20 wide gives -95 + 10 + 4 = -81.
  const int left = kMarkX + width(bold, 35, "?") / 2 + kGap;
  for (const auto& r : table_["archivements"]) {
    const int id = r.value("id", 0);
    const int reward = id > 40 ? 0 : width(reg, 13, std::to_string(r.value("premio", 0)) + " Quobs");
    // With a reward 50 wide the room ends at 120 - 8 - 50 - 4 = 58, which leaves 139 from -81.
    // Cards above 40 show no reward, so there it ends at 116.
    const int right = id > 40 ? kCardRight - kGap : kCardRight - kRewardInset - reward - kGap;
    const int room = right - left;
    const std::string description = r.value("description", "");
    EXPECT_LE(width(reg, 8, description), room) << "card " << id << ": \"" << description << "\"";
  }
}

// Range leaves out its end, hence the + 1 to include the last language.
INSTANTIATE_TEST_SUITE_P(AllSeven, LanguageFonts, ::testing::Range(1, kLenguageCount + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name(lenguageFileName(info.param));
                           // Test names may not contain a dot, so "lng_eng.json" becomes
                           // "lng_eng".
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace quobs
