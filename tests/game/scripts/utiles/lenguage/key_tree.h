#pragma once

// Every section and key the screens read from a language file.

#include <string>
#include <utility>
#include <vector>

namespace quobs::testing {

using KeyTree = std::vector<std::pair<std::string, std::vector<std::string>>>;

inline const KeyTree& keyTree() {
  static const KeyTree tree = {
      {"tipografia", {"reg", "bold"}},
      {"mainmenu", {"run", "tap", "menu", "exit", "settings", "ranking", "archivements"}},
      {"new", {"exit"}},
      {"settings", {"music", "fx", "yes", "no", "nick", "lenguage", "idioma", "info", "feedback"}},
      {"info", {"cita", "musica", "agradecimientos", "desarrollado", "gracias1", "gracias2", "gracias3"}},
      {"feedback", {"feedback1", "feedback2", "feedback3", "texto1", "texto2", "texto3", "texto4",
                    "texto5", "texto6", "texto7", "texto8", "texto9", "texto10", "texto11",
                    "texto12", "btn1", "btn2", "btn3", "btn4", "btn5", "btn6"}},
      {"tutorial", {"good", "tuto1", "tuto2", "tuto3", "tuto_time1", "tuto_time2", "tuto_time3",
                    "tuto_move1", "tuto_move2", "seguimos", "nick"}},
      {"game", {"final", "restart", "mainmenu", "add", "only", "only_game", "tuto_atomize",
                "tuto_mixed", "tuto_desactive", "tuto_clone1", "tuto_clone2"}},
      {"magias", {"atomize", "mixed", "desactive", "clone"}},
      {"store", {"play", "ranking", "share", "record", "last", "falta", "faltan", "partidas", "run",
                 "tap", "seconds", "moves"}},
      {"premio_caja", {"enhorabuena", "premio", "proxima", "seguimos"}},
      {"record", {"nuevo"}},
      {"share", {"logro", "record1", "cita_abre", "cita_cierra", "descarga"}},
      {"logro_individual", {"logro1", "logro1_1", "logro2", "logro2_1", "logro3", "logro4",
                            "logro4_1", "logro5", "logro5_1", "logro6", "logro6_1", "logro7",
                            "logro7_1"}},
  };
  return tree;
}

}  // namespace quobs::testing
