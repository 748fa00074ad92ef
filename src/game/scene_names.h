#pragma once
// The name of every scene of the game, in one place: what `gotoScene` is given and what the
// registry registers, every one of them.

namespace quobs::scene {

inline constexpr const char* kLoading = "loading";
inline constexpr const char* kTutorial1 = "tutorial1";
inline constexpr const char* kTutorial2 = "tutorial2";
inline constexpr const char* kSelectnick = "selectnick";
inline constexpr const char* kMainmenu = "mainmenu";
inline constexpr const char* kTutomodo = "tutomodo";
inline constexpr const char* kStore = "store";
inline constexpr const char* kGame = "game";
inline constexpr const char* kPasarelaIntermediaRecord = "pasarela_intermedia_record";
inline constexpr const char* kRecordConseguido = "record_conseguido";
inline constexpr const char* kPasarelaIntermedia = "pasarela_intermedia";
inline constexpr const char* kLogroConseguido = "logro_conseguido";
inline constexpr const char* kPremioCaja = "premio_caja";
inline constexpr const char* kLogros = "logros";
inline constexpr const char* kLogroIndividual = "logro_individual";
inline constexpr const char* kRanking = "ranking";
inline constexpr const char* kRecordIndividual = "record_individual";
inline constexpr const char* kSettings = "settings";
inline constexpr const char* kInfo = "info";
inline constexpr const char* kFeedback = "feedback";
inline constexpr const char* kVotar = "votar";
// The bounce scenes: each removes every scene and goes on to its target, built afresh.
inline constexpr const char* kRemoveGame = "remove_game";
inline constexpr const char* kRemoveLenguaje = "remove_lenguaje";
inline constexpr const char* kRemoveLogroConseguido = "remove_logro_conseguido";

}  // namespace quobs::scene
