/*
 * Picks an interface language and serves texts, achievements and prizes from its JSON file. get
 * loads a table and keeps it; the const readers look only at the kept table, so before the first
 * get and after discard they return empty results. requestedId_ holds the id asked for and
 * loadedId_ the id actually read, and the two differ after a fallback. The functions that map ids
 * to files and device strings keep no state and share the kLenguages table.
 */
#include "game/scripts/utiles/lenguage.h"

#include <array>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace quobs {

namespace {

struct LenguageEntry {
  int id;
  std::string_view file;
  std::array<std::string_view, 5> deviceStrings;  // unused slots are empty
};

// Device strings compared whole and case-sensitively; id 1 takes every other string.
constexpr std::array<LenguageEntry, kLenguageCount> kLenguages{{
    {1, "lng_eng.json", {}},
    {2, "lng_es.json", {"es", "español", "Español", "Spanish"}},
    {3, "lng_chino.json", {"zh-Hant", "zh-Hans", "chinese", "中文"}},
    {4, "lng_ruso.json", {"ru", "russian", "русский"}},
    {5, "lng_aleman.json", {"de", "german", "Deutsch"}},
    {6, "lng_brasil.json", {"pt", "pt-PT", "portuguese", "Português", "português"}},
    {7, "lng_frances.json", {"fr", "français", "Français", "french"}},
}};

// Guards the use of id - 1 as an index: the entry with id n must stay at position n - 1 in
// kLenguages.
bool validId(int id) { return id >= 1 && id <= kLenguageCount; }

// The type is tested before get, so a wrong one gives 0 instead of an exception. A quoted "10" and
// a 10.0 both count as wrong.
int intField(const nlohmann::json& record, const char* name) {
  auto it = record.find(name);
  return it != record.end() && it->is_number_integer() ? it->get<int>() : 0;
}

std::string stringField(const nlohmann::json& record, const char* name) {
  auto it = record.find(name);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string_view lenguageFileName(int id) {
  return kLenguages[validId(id) ? id - 1 : kLenguageEnglish - 1].file;
}

int lenguageIdForDevice(std::string_view deviceLanguage) {
  for (const auto& entry : kLenguages) {
    for (std::string_view s : entry.deviceStrings) {
      // Unused slots are skipped, so an empty device string matches none of them and takes the
      // fallback.
      if (!s.empty() && s == deviceLanguage) return entry.id;
    }
  }
  return kLenguageEnglish;
}

// setLenguaje may be empty; it is tested before the call because calling an empty std::function
// throws.
int chooseLenguage(int storedId, std::string_view deviceLanguage,
                   const std::function<bool(int)>& setLenguaje) {
  if (validId(storedId)) return storedId;
  int chosen = lenguageIdForDevice(deviceLanguage);
  // A failed write only means the device is asked again at the next start.
  if (setLenguaje) setLenguaje(chosen);
  return chosen;
}

Archivement archivementFromJson(const nlohmann::json& record) {
  Archivement a;
  // A record that is no object keeps id 0, so it cannot answer a search for an id of 1 or above.
  if (!record.is_object()) return a;
  a.id = intField(record, "id");
  a.imagen = stringField(record, "imagen");
  a.name = stringField(record, "name");
  a.description = stringField(record, "description");
  a.description_long = stringField(record, "description_long");
  a.description_finish = stringField(record, "description_finish");
  a.frase = stringField(record, "frase");
  a.necesario = intField(record, "necesario");
  a.premio = intField(record, "premio");
  return a;
}

Reward rewardFromJson(const nlohmann::json& record) {
  Reward r;
  if (!record.is_object()) return r;
  r.name = stringField(record, "name");
  r.premio = intField(record, "premio");
  r.type = stringField(record, "type");
  return r;
}

Lenguage::Lenguage(std::filesystem::path resourceDir, LenguageLog log)
    : resourceDir_(std::move(resourceDir)), log_(std::move(log)) {}

// The destructor and moves are defined here because the header only forward-declares the JSON
// type, and unique_ptr needs the full type to delete it.
Lenguage::~Lenguage() = default;
Lenguage::Lenguage(Lenguage&&) noexcept = default;
Lenguage& Lenguage::operator=(Lenguage&&) noexcept = default;

void Lenguage::say(std::string_view line) const {
  if (log_) {
    log_(line);
  } else {
    std::cerr << line << '\n';
  }
}

// Returns null after logging one line when the file cannot be opened, does not parse or holds
// something other than an object; get then decides on the fallback.
std::unique_ptr<nlohmann::json> Lenguage::readFile(int id) {
  const std::filesystem::path path = resourceDir_ / std::string(lenguageFileName(id));
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    say("lenguage: cannot open " + path.string());
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Without exceptions a syntax error yields a discarded value, which the next test catches.
  nlohmann::json table = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (table.is_discarded()) {
    say("lenguage: " + path.string() + " is not valid JSON");
    return nullptr;
  }
  if (!table.is_object()) {
    say("lenguage: " + path.string() + " does not hold a JSON object");
    return nullptr;
  }
  return std::make_unique<nlohmann::json>(std::move(table));
}

// The returned reference lasts until discard or a get for a different id, as both free the table.
// If file 3 is unreadable, get(3) keeps the English table with requestedId_ 3 and loadedId_ 1.
const nlohmann::json& Lenguage::get(int idIdioma) {
  // Compares with the id requested, not the one loaded; otherwise each call after a fallback would
  // read the files again.
  if (kept_ && requestedId_ == idIdioma) return *kept_;

  const int id = validId(idIdioma) ? idIdioma : kLenguageEnglish;
  if (id != idIdioma) say("lenguage: no language with id " + std::to_string(idIdioma) + ", using English");
  requestedId_ = idIdioma;
  loadedId_ = 0;
  kept_ = readFile(id);
  if (kept_) {
    loadedId_ = id;
  } else if (id != kLenguageEnglish) {
    say("lenguage: falling back to " + std::string(lenguageFileName(kLenguageEnglish)));
    kept_ = readFile(kLenguageEnglish);
    if (kept_) loadedId_ = kLenguageEnglish;
  }
  if (!kept_) {
    say("lenguage: no language file could be read; every text is empty");
    // An empty object keeps the returned reference valid and stops repeated reads for the same id
    // until discard.
    kept_ = std::make_unique<nlohmann::json>(nlohmann::json::object());
  }
  return *kept_;
}

void Lenguage::discard() {
  kept_.reset();
  loadedId_ = 0;
  requestedId_ = 0;
}

// Returns a copy, so the text outlives the table it came from.
std::string Lenguage::text(std::string_view section, std::string_view key) const {
  if (!kept_) return {};
  auto s = kept_->find(section);
  if (s == kept_->end() || !s->is_object()) return {};
  auto k = s->find(key);
  if (k == s->end() || !k->is_string()) return {};
  return k->get<std::string>();
}

std::optional<Archivement> Lenguage::archivement(int id) const {
  if (!kept_) return std::nullopt;
  auto list = kept_->find("archivements");
  if (list == kept_->end() || !list->is_array()) return std::nullopt;
  // Records sit in id order; look by position first, then by id, so a stray
  // record out of place still resolves to the one that says it is id.
  if (id >= 1 && static_cast<size_t>(id) <= list->size()) {
    // Id 4 is tried at position 3 and accepted only if that record itself says 4.
    Archivement a = archivementFromJson((*list)[id - 1]);
    if (a.id == id) return a;
  }
  // Searches from the front, so among misplaced duplicates the first one wins.
  for (const auto& record : *list) {
    Archivement a = archivementFromJson(record);
    if (a.id == id) return a;
  }
  return std::nullopt;
}

std::optional<Reward> Lenguage::reward(int number) const {
  if (!kept_) return std::nullopt;
  auto list = kept_->find("reward");
  if (list == kept_->end() || !list->is_array()) return std::nullopt;
  // Prizes are found by position alone, number 1 at index 0. The test for values below 1 comes
  // first because a negative number would turn huge in the cast.
  if (number < 1 || static_cast<size_t>(number) > list->size()) return std::nullopt;
  return rewardFromJson((*list)[number - 1]);
}

std::vector<Archivement> Lenguage::archivements() const {
  std::vector<Archivement> out;
  if (!kept_) return out;
  auto list = kept_->find("archivements");
  if (list == kept_->end() || !list->is_array()) return out;
  // Malformed elements are added with default fields rather than skipped, so positions still match
  // the file.
  for (const auto& record : *list) out.push_back(archivementFromJson(record));
  return out;
}

std::vector<Reward> Lenguage::rewards() const {
  std::vector<Reward> out;
  if (!kept_) return out;
  auto list = kept_->find("reward");
  if (list == kept_->end() || !list->is_array()) return out;
  // As in archivements, nothing is skipped: prize number n stays at index n - 1.
  for (const auto& record : *list) out.push_back(rewardFromJson(record));
  return out;
}

}  // namespace quobs
