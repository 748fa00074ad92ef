/*
 * Checks which achievements a finished game unlocks, and what that pass then pays and counts. The
 * tests share one fixture table and one base state, and each builds its own copies before changing
 * them, so no case depends on another. unlockedLogros turns the game's tally, the player's stored
 * state and the table into ascending ids; planPasarela takes the same three inputs and adds the
 * reward, the new totals and the box counter. Ids 1 to 40 are judged first, because the rules from
 * 41 on look at how many of those are held.
 */
#include "game/rules/logros.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>

namespace quobs {
namespace {

// Thresholds shaped like the shipped table (41 raised to 8, so that the single-rule cases below
// stay clear of it). The ids whose rule names a constant or reads no
// threshold get an unreachable `necesario`, so a rule that wrongly reads it never unlocks.
// Every premio is 100 times its id, so a reward sum shows which ids were paid.
LogroTable fixtureTerms() {
  LogroTable terms;
  // Ids start at 1 and the table at index 0, hence the id - 1 here and in the tests below. This
  // loop must run before the set calls, since they overwrite only `necesario` in entries that
  // already exist.
  for (int id = 1; id <= kLogroCount; ++id) terms[id - 1] = LogroTerms{999999, 100 * id};
  // Gives consecutive ids their thresholds, starting at `first`: set(22, {20, 20, 20, 10}) covers
  // 22 to 25. Ids left out, such as 21 and 26 to 40, keep 999999.
  const auto set = [&](int first, std::initializer_list<int> necesarios) {
    int id = first;
    for (int n : necesarios) terms[id++ - 1]->necesario = n;
  };
  set(1, {1, 10, 50, 200, 500});
  set(6, {50, 100, 200, 350, 600});
  set(11, {500, 2500, 10000, 30000, 75000});
  set(16, {1, 5, 10, 20, 30});
  set(22, {20, 20, 20, 10});
  set(41, {8, 15, 20, 25, 30});
  return terms;
}

// The fourth game of a player who holds achievement 1 and nothing else meets no rule.
LogroState baseState() {
  // Three stored games make the one being judged the fourth, well short of the 10 that id 2 asks
  // for. Achievement 1 has to be held already, or its threshold of one game would add it to the
  // expected list of each case.
  LogroState s;
  s.partidas_jugadas = 3;
  s.partidas_jugadas_cajas = 3;
  s.total_quobs = 300;
  s.unlocked[0] = true;
  return s;
}

void unlock(LogroState& s, std::initializer_list<int> ids) {
  for (int id : ids) s.unlocked[id - 1] = true;
}

// One row of the rule table: `change` edits a default tally and the base state in place, and
// `expected` is the full list of ids, so an extra unlock fails the case just as a missing one
// does.
struct RuleCase {
  std::string name;
  std::function<void(TablaPartida&, LogroState&)> change;
  std::vector<int> expected;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// RuleCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class LogroRules : public testing::TestWithParam<RuleCase> {};

TEST_P(LogroRules, UnlocksExactlyTheMetLockedIdsInAscendingOrder) {
  TablaPartida tabla;
  LogroState state = baseState();
  GetParam().change(tabla, state);
  EXPECT_EQ(unlockedLogros(tabla, state, fixtureTerms()), GetParam().expected);
}

using T = TablaPartida;
using S = LogroState;

// The case names become test names through the generator at the end, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, LogroRules,
    testing::Values(
        RuleCase{"nothing_met", [](T&, S&) {}, {}},
        RuleCase{"first_game_ever_is_game_1", [](T&, S& s) { s = S{}; }, {1}},
        RuleCase{"tenth_game_reaches_2", [](T&, S& s) { s.partidas_jugadas = 9; }, {2}},
        RuleCase{"ninth_game_does_not", [](T&, S& s) { s.partidas_jugadas = 8; }, {}},
        RuleCase{"several_in_one_game_ascending",
                 [](T& t, S&) {
                   // A score of 100 meets both 50 and 100, so one game brings 6 and 7 together,
                   // and the flag adds 31.
                   t.puntosPartida = 100;
                   t.isTenQuobs = true;
                 },
                 {6, 7, 31}},
        RuleCase{"already_unlocked_is_skipped",
                 [](T& t, S& s) {
                   t.puntosPartida = 100;
                   unlock(s, {6});
                 },
                 {7}},
        RuleCase{"score_one_below_threshold", [](T& t, S&) { t.puntosPartida = 49; }, {}},
        RuleCase{"spent_at_threshold", [](T&, S& s) { s.quobs_gastados = 500; }, {11}},
        RuleCase{"spent_one_below", [](T&, S& s) { s.quobs_gastados = 499; }, {}},
        RuleCase{"upgrades_of_both_modes_add_up",
                 [](T&, S& s) {
                   // The two levels are summed for 16 to 20: 3 + 4 = 7 passes 1 and 5 but not 10.
                   s.nivel_tiempo = 3;
                   s.nivel_movimiento = 4;
                 },
                 {16, 17}},
        RuleCase{"time_level_16_meets_30",
                 [](T&, S& s) { s.nivel_tiempo = 16; },
                 {16, 17, 18, 30}},
        RuleCase{"moves_level_16_meets_30",
                 [](T&, S& s) { s.nivel_movimiento = 16; },
                 {16, 17, 18, 30}},
        RuleCase{"levels_summing_past_16_do_not_meet_30",
                 [](T&, S& s) {
                   // The sum of 18 passes 1, 5 and 10 and misses 20. Id 30 wants a single level of
                   // 16, so neither 9 is enough.
                   s.nivel_tiempo = 9;
                   s.nivel_movimiento = 9;
                 },
                 {16, 17, 18}},
        RuleCase{"all_three_power_ups_meet_21",
                 [](T& t, S&) { t.used_atomize = t.used_mixed = t.used_clone = true; },
                 {21}},
        RuleCase{"two_power_ups_do_not",
                 [](T& t, S&) { t.used_atomize = t.used_clone = true; },
                 {}},
        RuleCase{"power_up_totals_at_threshold",
                 [](T&, S& s) {
                   // Each counter sits exactly on its own threshold; the next case puts each one
                   // lower, so the comparison must include equality.
                   s.atomize_gastados = 20;
                   s.mixed_gastados = 20;
                   s.desactive_gastados = 20;
                   s.clone_gastados = 10;
                 },
                 {22, 23, 24, 25}},
        RuleCase{"power_up_totals_one_below",
                 [](T&, S& s) {
                   s.atomize_gastados = 19;
                   s.mixed_gastados = 19;
                   s.desactive_gastados = 19;
                   s.clone_gastados = 9;
                 },
                 {}},
        RuleCase{"lifetime_flags",
                 [](T&, S& s) {
                   s.compartir_record = s.compartir_logro = s.entra_info = s.entra_caja = true;
                 },
                 {26, 27, 28, 37}},
        RuleCase{"tally_flags",
                 [](T& t, S&) {
                   t.isTenCombos = t.isTenQuobs = t.isFiftyQuobs = true;
                   t.isTreintaQuobs = t.isTreintaiseisQuobs = true;
                 },
                 {29, 31, 32, 33, 34}},
        RuleCase{"score_400_without_power_ups", [](T& t, S&) { t.puntosPartida = 400; }, {6, 7, 8, 9, 35}},
        RuleCase{"score_399_without_power_ups", [](T& t, S&) { t.puntosPartida = 399; }, {6, 7, 8, 9}},
        RuleCase{"score_500_without_power_ups",
                 [](T& t, S&) { t.puntosPartida = 500; },
                 {6, 7, 8, 9, 35, 40}},
        // The time mode's desactive is spent through mixed and sets `used_mixed`.
        RuleCase{"score_500_with_desactive",
                 [](T& t, S&) {
                   // 500 is past the 350 of id 9 and short of the 600 of id 10. Ids 35 and 40,
                   // which the same score brings in a game without power-ups, must both drop out.
                   t.puntosPartida = 500;
                   t.used_mixed = true;
                 },
                 {6, 7, 8, 9}},
        RuleCase{"score_500_with_atomize",
                 [](T& t, S&) {
                   t.puntosPartida = 500;
                   t.used_atomize = true;
                 },
                 {6, 7, 8, 9}},
        RuleCase{"score_500_with_clone",
                 [](T& t, S&) {
                   t.puntosPartida = 500;
                   t.used_clone = true;
                 },
                 {6, 7, 8, 9}},
        RuleCase{"bombs_touched", [](T& t, S&) { t.numberBombs = 10; }, {36}},
        RuleCase{"bombs_touched_one_short", [](T& t, S&) { t.numberBombs = 9; }, {}},
        RuleCase{"bombs_defused_15", [](T& t, S&) { t.bombsDesactive = 15; }, {38}},
        RuleCase{"bombs_defused_20", [](T& t, S&) { t.bombsDesactive = 20; }, {38, 39}},
        RuleCase{"bombs_defused_one_short", [](T& t, S&) { t.bombsDesactive = 14; }, {}},
        RuleCase{"this_game_brings_the_count_to_41",
                 [](T& t, S& s) {
                   // Id 1 and these six make 7 held. The score of 50 unlocks 6, which makes 8, the
                   // fixture threshold of 41, so 41 arrives in the same pass.
                   unlock(s, {2, 3, 4, 16, 17, 18});
                   t.puntosPartida = 50;
                 },
                 {6, 41}},
        RuleCase{"the_count_is_taken_after_1_to_40",
                 [](T& t, S& s) {
                   // Id 1 and these thirteen make 14; unlocking 6 makes 15, which meets 41 at 8
                   // and 42 at 15. Counting before 6 was added would leave 42 out.
                   unlock(s, {2, 3, 4, 5, 16, 17, 18, 19, 20, 22, 23, 24, 25});
                   t.puntosPartida = 50;
                 },
                 {6, 41, 42}},
        // Fourteen ordinary ids: 41 unlocks, and counting it would wrongly bring 42 to 15.
        RuleCase{"unlocks_among_41_to_45_do_not_count_each_other",
                 [](T&, S& s) { unlock(s, {2, 3, 4, 5, 16, 17, 18, 19, 20, 22, 23, 24, 25}); },
                 {41}},
        RuleCase{"an_unlocked_41_is_not_paid_again",
                 [](T&, S& s) { unlock(s, {2, 3, 4, 5, 16, 17, 18, 41}); },
                 {}}),
    [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

TEST(LogroRulesTerms, AnIdMissingFromTheLanguageTableStaysLocked) {
  LogroTable terms = fixtureTerms();
  // An empty entry stands for an id with no record, so there is neither a threshold to compare nor
  // a reward to pay.
  terms[6 - 1].reset();
  terms[41 - 1].reset();
  TablaPartida tabla;
  tabla.puntosPartida = 100;
  LogroState state = baseState();
  // Seven ids are held and the score unlocks 7, which makes 8. The count is therefore enough for
  // 41, and only its missing record keeps it out of the result.
  unlock(state, {2, 3, 4, 16, 17, 18});
  // 6 would have brought the count to 8; neither it nor 41 has a record to judge by.
  EXPECT_EQ(unlockedLogros(tabla, state, terms), (std::vector<int>{7}));
}

TEST(PasarelaPlan, PaysEveryUnlockAndCreditsTheScore) {
  TablaPartida tabla;
  tabla.puntosPartida = 100;
  tabla.isTenQuobs = true;
  LogroState state = baseState();
  const PasarelaPass pass = planPasarela(tabla, state, fixtureTerms());
  EXPECT_EQ(pass.unlocked, (std::vector<int>{6, 7, 31}));
  // Each premio is 100 times its id, so 6, 7 and 31 pay 4400 together; a wrong id in the list
  // would change the sum.
  EXPECT_EQ(pass.reward, 600 + 700 + 3100);
  // The stored 300, the reward and the 100 points of the game are added once each, giving 4800.
  EXPECT_EQ(pass.totalQuobs, 300 + 4400 + 100);
  EXPECT_EQ(pass.puntuacionQuobs, 100);
  EXPECT_EQ(pass.partidasJugadas, 4);
  EXPECT_EQ(pass.partidasJugadasCajas, 4);
}

TEST(PasarelaPlan, AnAlreadyUnlockedIdIsNotPaid) {
  TablaPartida tabla;
  tabla.puntosPartida = 100;
  LogroState state = baseState();
  unlock(state, {6});
  const PasarelaPass pass = planPasarela(tabla, state, fixtureTerms());
  EXPECT_EQ(pass.unlocked, (std::vector<int>{7}));
  EXPECT_EQ(pass.reward, 700);
  EXPECT_EQ(pass.totalQuobs, 300 + 700 + 100);
}

TEST(PasarelaPlan, NoUnlockStillCreditsTheScore) {
  TablaPartida tabla;
  // 37 is below the first score threshold of 50, so the total moves by the score alone: 300 + 37.
  tabla.puntosPartida = 37;
  const PasarelaPass pass = planPasarela(tabla, baseState(), fixtureTerms());
  EXPECT_TRUE(pass.unlocked.empty());
  EXPECT_EQ(pass.reward, 0);
  EXPECT_EQ(pass.totalQuobs, 337);
}

struct CajaCase {
  std::int64_t counter;
  bool unlocks41;
  std::int64_t expected;
};

void PrintTo(const CajaCase& c, std::ostream* os) {
  *os << "counter " << c.counter << (c.unlocks41 ? " with 41" : "");
}

class PasarelaCaja : public testing::TestWithParam<CajaCase> {};

TEST_P(PasarelaCaja, CounterAfterTheGame) {
  const CajaCase c = GetParam();
  LogroState state = baseState();
  state.partidas_jugadas_cajas = c.counter;
  // With id 1 these make 8 held, so 41 unlocks before the game adds anything; the default tally
  // meets no other rule.
  if (c.unlocks41) unlock(state, {2, 3, 4, 5, 16, 17, 18});
  const PasarelaPass pass = planPasarela(TablaPartida{}, state, fixtureTerms());
  EXPECT_EQ(pass.unlocked, c.unlocks41 ? std::vector<int>{41} : std::vector<int>{});
  EXPECT_EQ(pass.partidasJugadasCajas, c.expected);
}

// An ordinary game adds 1 and stops at 10, so 9 and 10 both end at 10. Unlocking 41 takes the
// counter straight to 10 from 0 or 3 and does not push it past 10.
INSTANTIATE_TEST_SUITE_P(Table, PasarelaCaja,
                         testing::Values(CajaCase{0, false, 1}, CajaCase{9, false, 10}, CajaCase{10, false, 10},
                                         CajaCase{0, true, 10}, CajaCase{3, true, 10}, CajaCase{10, true, 10}));

TEST(PasarelaPlan, CajaActivaIsSetBackOnlyWhenNotZero) {
  LogroState state = baseState();
  EXPECT_FALSE(planPasarela(TablaPartida{}, state, fixtureTerms()).resetCajaActiva);
  state.caja_activa = 1;
  EXPECT_TRUE(planPasarela(TablaPartida{}, state, fixtureTerms()).resetCajaActiva);
}

}  // namespace
}  // namespace quobs
