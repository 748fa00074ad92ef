/*
 * Checks which achievement ids get a progress line and which count each line shows, by filling a
 * row with distinct numbers and comparing the lines built from it, with the text lookup replaced
 * by one that echoes its key.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/scripts/data/database.h"
#include "game/scripts/logro_individual.h"

namespace quobs {
namespace {

// Each value distinct, so a line that reads the wrong column shows it.
TEST(LogroProgressLine, TheListedIdsReadTheirOwnCount) {
  GlobalRow g;
  g.partidas_jugadas = 11;
  g.quobs_gastados = 22;
  // Ids 16 to 20 draw on both levels: the 9 they expect is neither level nor their sum of 11, but
  // (4 - 1) + (7 - 1).
  g.nivel_tiempo = 4;
  g.nivel_movimiento = 7;
  g.atomize_gastados = 33;
  g.mixed_gastados = 44;
  g.desactive_gastados = 55;
  g.clone_gastados = 66;
  // Wraps each key in angle brackets, so an expected line shows which texts were asked for and
  // where the number stands between them.
  const auto keys = [](std::string_view key) { return "<" + std::string(key) + ">"; };
  struct Case {
    int id;
    // Empty when the id has no progress line, which is not the same as an empty line.
    std::optional<std::string> line;
  };
  const Case cases[] = {
      {1, "<logro1>11<logro1_1>"}, {5, "<logro1>11<logro1_1>"},  {6, std::nullopt},
      {10, std::nullopt},          {11, "<logro2>22<logro2_1>"}, {15, "<logro2>22<logro2_1>"},
      {16, "<logro3>9"},           {20, "<logro3>9"},            {21, std::nullopt},
      {22, "<logro4>33<logro4_1>"}, {23, "<logro5>44<logro5_1>"}, {24, "<logro6>55<logro6_1>"},
      {25, "<logro7>66<logro7_1>"}, {26, std::nullopt},          {40, std::nullopt},
      {41, std::nullopt},          {45, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(logroProgressLine(c.id, g, keys), c.line) << "id " << c.id;
}

}  // namespace
}  // namespace quobs
