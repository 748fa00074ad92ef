#pragma once

// The language table: the seven interface languages, the start-up choice among
// them, and the one decoded language file every screen reads its texts from.
// Plain functions over JSON and paths, so it runs without a screen.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Only the declarations: every screen includes this header, and the full JSON header triples
// the compile time of a scene file.
#include <nlohmann/json_fwd.hpp>

namespace quobs {

/// Language ids run from 1 (English, the fallback) to kLenguageCount.
inline constexpr int kLenguageCount = 7;

/// The English id: what every unknown device string and every broken file falls back to.
inline constexpr int kLenguageEnglish = 1;

/// Resource file name of a language id ("lng_eng.json" ... "lng_frances.json"); English's for ids outside 1-7.
std::string_view lenguageFileName(int id);

/// Id chosen for a device interface-language string by whole-string, case-sensitive equality
/// with the lists of ids 2 to 7 (in that order); 1 when none matches ("es-MX" and "ESPAÑOL" give 1).
int lenguageIdForDevice(std::string_view deviceLanguage);

/// Start-up choice: a stored id of 1-7 is returned unchanged and the device is not consulted;
/// otherwise (0 = never chosen, or an out-of-range value) the device choice is returned and
/// handed to setLenguaje once. A false from setLenguaje does not change the result.
int chooseLenguage(int storedId, std::string_view deviceLanguage,
                   const std::function<bool(int)>& setLenguaje);

/// One achievement record of `archivements` (record N describes achievement N).
struct Archivement {
  int id = 0;
  std::string imagen;  ///< badge base name: "images/logros/" + imagen + ".png"
  std::string name;
  std::string description;
  std::string description_long;
  std::string description_finish;
  std::string frase;
  int necesario = 0;  ///< threshold the achievement's rule compares against
  int premio = 0;     ///< quobs paid on unlock
};

/// One gift-box prize of `reward` (records 1 to 35).
struct Reward {
  std::string name;
  int premio = 0;    ///< quobs, power-up units, or the next game's bonus
  std::string type;  ///< "quobs", "atomize", "mixed", "clone" or "modo"
};

/// Receives one human-readable line per problem met while loading.
using LenguageLog = std::function<void(std::string_view)>;

/// The kept language table. Owned by whoever owns the run (the scene context holds it);
/// the first request for an id loads its file, later requests return the same table until
/// discard(). A missing or undecodable file falls back to English with a log line; if
/// English fails too the table is empty, with a log line, and every text reads as "".
class Lenguage {
 public:
  /// Files are read from resourceDir by their file names; problems go to log (stderr when empty).
  explicit Lenguage(std::filesystem::path resourceDir, LenguageLog log = {});
  /// Frees the kept table.
  ~Lenguage();
  /// Moves the kept table with the object.
  Lenguage(Lenguage&&) noexcept;
  /// Moves the kept table with the object.
  Lenguage& operator=(Lenguage&&) noexcept;

  /// The table for idIdioma (1-7): loaded on the first request, the same object afterwards.
  /// A request for another id than the kept one loads that id, so a stale language never shows.
  const nlohmann::json& get(int idIdioma);

  /// Drops the kept table; the next get() reads its file again.
  void discard();

  /// True while a table is kept.
  bool loaded() const { return kept_ != nullptr; }

  /// Id of the file the kept table came from (1 after a fallback to English), 0 when none is kept
  /// or even English could not be read.
  int loadedId() const { return loadedId_; }

  /// Text of section/key of the kept table; "" when nothing is kept or the member is missing or
  /// not a string.
  std::string text(std::string_view section, std::string_view key) const;

  /// `tipografia` `reg`: a fontconfig pattern ("Family" or "Family:bold") for nearly all texts.
  std::string fontReg() const { return text("tipografia", "reg"); }

  /// `tipografia` `bold`: a fontconfig pattern for headings, panels, names and continue buttons.
  std::string fontBold() const { return text("tipografia", "bold"); }

  /// Achievement record id (1-45); nullopt when absent or when nothing is kept.
  std::optional<Archivement> archivement(int id) const;

  /// Prize record number (1-35); nullopt when absent or when nothing is kept.
  std::optional<Reward> reward(int number) const;

  /// Every achievement record in file order (empty when nothing is kept).
  std::vector<Archivement> archivements() const;

  /// Every prize record in file order (empty when nothing is kept).
  std::vector<Reward> rewards() const;

 private:
  std::unique_ptr<nlohmann::json> readFile(int id);
  void say(std::string_view line) const;

  std::filesystem::path resourceDir_;
  LenguageLog log_;
  std::unique_ptr<nlohmann::json> kept_;
  int loadedId_ = 0;
  int requestedId_ = 0;
};

/// Decodes one `archivements` element; missing or mistyped fields keep their defaults.
Archivement archivementFromJson(const nlohmann::json& record);

/// Decodes one `reward` element; missing or mistyped fields keep their defaults.
Reward rewardFromJson(const nlohmann::json& record);

}  // namespace quobs
