#include "server/rank_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "crafted_ranking.h"

namespace rankd {
namespace {

// Equal keys rank by owner, as in the index.
bool before(const RankEntry& a, const RankEntry& b) {
  // If neither key ranks ahead of the other they are tied, and the lower owner goes first. Entries
  // with different owners therefore never compare equal, which gives every entry exactly one
  // correct place.
  if (ranksAhead(a.key, b.key)) return true;
  if (ranksAhead(b.key, a.key)) return false;
  return a.owner < b.owner;
}

// A sorted vector is the obvious ranking; the treap must agree with it after every change.
class Oracle {
 public:
  void set(const RankEntry& e) {
    // Removing the old entry first keeps one entry per owner. The insert position comes from a
    // binary search, which relies on the vector staying sorted by the same comparison.
    erase(e.owner);
    entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), e, before), e);
  }
  void erase(std::uint32_t owner) {
    std::erase_if(entries_, [&](const RankEntry& e) { return e.owner == owner; });
  }
  // The owner asked about need not be present. The comparison is strict, so an entry with this
  // very key and owner is not counted as ahead of itself.
  std::uint32_t countAhead(const RankKey& k, std::uint32_t owner) const {
    return static_cast<std::uint32_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const RankEntry& e) { return before(e, {k, owner}); }));
  }
  const std::vector<RankEntry>& entries() const { return entries_; }

 private:
  std::vector<RankEntry> entries_;
};

// The size assertions come first because the loop indexes both lists by the same place. A failed
// assertion leaves only this helper; the calling test carries on. Ranks count from 0, and k may
// exceed the number of entries.
void expectSame(const RankIndex& index, const Oracle& oracle, std::size_t k) {
  ASSERT_EQ(index.size(), oracle.entries().size());
  std::vector<RankEntry> top = index.top(k);
  ASSERT_EQ(top.size(), std::min(k, oracle.entries().size()));
  for (std::size_t i = 0; i < top.size(); ++i) {
    const RankEntry& expected = oracle.entries()[i];
    EXPECT_EQ(top[i].owner, expected.owner) << "place " << i;
    EXPECT_EQ(top[i].key.score, expected.key.score) << "place " << i;
    EXPECT_EQ(top[i].key.arrival, expected.key.arrival) << "place " << i;
    EXPECT_EQ(index.rankOf(expected.owner), i);
  }
}

TEST(RankIndex, AgreesWithASortedListThroughMovesAndErases) {
  std::mt19937 random(7);
  RankIndex index;
  Oracle oracle;
  std::map<std::uint32_t, RankKey> live;
  std::uint64_t arrival = 0;
  for (int step = 0; step < 4000; ++step) {
    std::uint32_t owner = random() % 300;
    auto it = live.find(owner);
    if (it != live.end() && random() % 3 == 0) {
      EXPECT_TRUE(index.erase(owner));
      EXPECT_FALSE(index.key(owner)) << "an erased entry has no key";
      oracle.erase(owner);
      live.erase(it);
    } else {
      RankEntry entry{{static_cast<std::uint32_t>(random() % 50), ++arrival}, owner};
      index.set(owner, entry.key);
      oracle.set(entry);
      live[owner] = entry.key;
    }
    // Keys that are not in the index count the entries ahead of them as well.
    RankKey probe{static_cast<std::uint32_t>(random() % 52), random() % (arrival + 2)};
    std::uint32_t prober = random() % 310;
    ASSERT_EQ(index.countAhead(probe, prober), oracle.countAhead(probe, prober)) << "step " << step;
    if (step % 97 == 0) expectSame(index, oracle, 1000);
  }
  expectSame(index, oracle, 10);
  EXPECT_FALSE(index.erase(299 + 1000)) << "erasing an unknown handle changes nothing";
  EXPECT_EQ(index.size(), live.size());
}

// Tens of thousands of entries make several levels of nodes: growth splits them, moves shift entries
// between neighbours and shrinking merges them back to a single leaf. Keys are drawn from so few
// values that long runs of equal keys (ranked by handle) cross node boundaries.
TEST(RankIndex, AgreesWithAnOrderedSetThroughGrowthAndShrinkage) {
  std::mt19937 random(23);
  RankIndex index;
  auto less = [](const RankEntry& a, const RankEntry& b) { return before(a, b); };
  std::set<RankEntry, decltype(less)> model(less);
  std::map<std::uint32_t, RankKey> live;
  auto check = [&](const char* phase) {
    SCOPED_TRACE(phase);
    ASSERT_EQ(index.size(), model.size());
    std::vector<RankEntry> all = index.top(model.size() + 1);
    ASSERT_EQ(all.size(), model.size());
    std::uint32_t place = 0;
    for (const RankEntry& expected : model) {
      ASSERT_EQ(all[place].owner, expected.owner) << "place " << place;
      if (place % 7 == 0) {
        ASSERT_EQ(index.rankOf(expected.owner), place);
      }
      ++place;
    }
  };
  auto setRandom = [&](std::uint32_t owner) {
    RankKey key{static_cast<std::uint32_t>(random() % 40), random() % 3};
    if (auto it = live.find(owner); it != live.end()) model.erase({it->second, owner});
    index.set(owner, key);
    model.insert({key, owner});
    live[owner] = key;
  };
  for (int step = 1; step <= 80000; ++step) {
    setRandom(random() % 40000);
    if (step % 20000 == 0) check("growing");
  }
  std::size_t grownDepth = index.depth();
  EXPECT_GE(grownDepth, 3u) << "the test must reach inner nodes above inner nodes";
  std::vector<std::uint32_t> owners;
  for (const auto& [owner, key] : live) owners.push_back(owner);
  std::shuffle(owners.begin(), owners.end(), random);
  for (std::size_t i = 0; i + 10 < owners.size(); ++i) {
    std::uint32_t owner = owners[i];
    ASSERT_TRUE(index.erase(owner));
    model.erase({live[owner], owner});
    live.erase(owner);
    // Moves among the survivors keep shifting entries between half-empty neighbours.
    if (i % 3 == 0) setRandom(owners[i + 1 + random() % (owners.size() - i - 1)]);
    if (i % 5000 == 0) check("shrinking");
  }
  check("shrunk");
  EXPECT_EQ(index.depth(), 1u) << "ten entries fit one leaf";
}

TEST(RankIndex, BuildGivesTheSameRankingAsSettingOneByOne) {
  std::mt19937 random(11);
  std::vector<RankEntry> entries;
  for (std::uint32_t i = 0; i < 5000; ++i) entries.push_back({{static_cast<std::uint32_t>(random() % 100), i}, i});
  std::shuffle(entries.begin(), entries.end(), random);
  RankIndex built;
  built.build(entries);
  Oracle oracle;
  for (const RankEntry& e : entries) oracle.set(e);
  expectSame(built, oracle, entries.size());
  // The built tree must be a valid treap with right sizes: later changes keep it consistent.
  for (int i = 0; i < 500; ++i) {
    // The entry is copied so the input list stays as built. New arrivals start at 10000, beyond
    // the 0 to 4999 used in the build, so no two keys coincide.
    RankEntry e = entries[i];
    e.key = {static_cast<std::uint32_t>(random() % 100), 10000u + i};
    built.set(e.owner, e.key);
    oracle.set(e);
  }
  expectSame(built, oracle, entries.size());
}

// Large builds sort in runs on several threads and merge them: the result must not depend on it.
TEST(RankIndex, BuildOnSeveralThreadsGivesTheSameIndex) {
  std::mt19937 random(13);
  std::vector<RankEntry> entries;
  for (std::uint32_t i = 0; i < 300000; ++i) {
    // Arrivals are random here, so two owners may draw the same key; the owner must then settle
    // the order, whatever the number of threads.
    entries.push_back({{static_cast<std::uint32_t>(random() % 5000), random() % 100000}, i});
  }
  RankIndex one;
  one.build(entries, 1);
  for (unsigned threads : {2u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    RankIndex several;
    several.build(entries, threads);
    std::vector<RankEntry> a = one.top(entries.size());
    std::vector<RankEntry> b = several.top(entries.size());
    ASSERT_EQ(a.size(), entries.size());
    ASSERT_EQ(b.size(), entries.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].owner, b[i].owner) << "place " << i;
      // Agreement between the two builds would not reveal a mistake they share, so the order
      // itself is checked as well. Tied neighbours pass.
      if (i > 0) {
        ASSERT_FALSE(ranksAhead(b[i].key, b[i - 1].key)) << "place " << i;
      }
    }
    // Ranks are sampled at every 997th owner, about 300 lookups instead of 300000.
    for (std::uint32_t d = 0; d < entries.size(); d += 997) EXPECT_EQ(several.rankOf(d), one.rankOf(d));
  }
}

// The key is packed into 64 bits: the ends of both ranges must come back as they went in and rank right.
TEST(RankIndex, KeysAtTheEndsOfTheirRangesKeepTheirOrder) {
  // Besides the four corners, the list has arrivals on both sides of 2^32, which would change
  // places if the upper bits were lost.
  const std::vector<RankKey> keys{{0, 0},
                                  {0, RankIndex::kMaxArrival},
                                  {RankIndex::kMaxScore, 0},
                                  {RankIndex::kMaxScore, RankIndex::kMaxArrival},
                                  {RankIndex::kMaxScore - 1, 7},
                                  {1, std::uint64_t{1} << 32},
                                  {1, (std::uint64_t{1} << 32) - 1},
                                  {1u << 20, 12345}};
  RankIndex index;
  Oracle oracle;
  for (std::uint32_t d = 0; d < keys.size(); ++d) {
    ASSERT_TRUE(RankIndex::fits(keys[d]));
    index.set(d, keys[d]);
    oracle.set({keys[d], d});
  }
  for (std::uint32_t d = 0; d < keys.size(); ++d) {
    std::optional<RankKey> back = index.key(d);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->score, keys[d].score) << d;
    EXPECT_EQ(back->arrival, keys[d].arrival) << d;
  }
  expectSame(index, oracle, keys.size());
  // One step past either limit must be refused even when the other part is 0.
  EXPECT_FALSE(RankIndex::fits({RankIndex::kMaxScore + 1, 0}));
  EXPECT_FALSE(RankIndex::fits({0, RankIndex::kMaxArrival + 1}));
}

TEST(RankIndex, EqualKeysRankByHandleAndBuildKeepsTheBetterOfTwoEntriesOfOneOwner) {
  RankIndex index;
  // Owner 1 is given twice, with scores 5 and 7. The entry with 7 is kept, so four inputs leave
  // three places: owner 1, then 2 with score 6, then 3 with score 5.
  index.build({{{5, 9}, 3}, {{5, 9}, 1}, {{7, 2}, 1}, {{6, 1}, 2}});
  std::vector<RankEntry> top = index.top(10);
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0].owner, 1u);
  EXPECT_EQ(top[0].key.score, 7u);
  EXPECT_EQ(top[1].owner, 2u);
  EXPECT_EQ(top[2].owner, 3u);
  EXPECT_EQ(index.rankOf(3), 2u);
  // Owner 0 takes the same key as owner 3, enters at place 2 and pushes owner 3 down to place 3.
  index.set(0, {5, 9});
  EXPECT_EQ(index.rankOf(0), 2u) << "the lower handle goes first among equal keys";
  EXPECT_EQ(index.rankOf(3), 3u);
}

// The crafted ranking of 250,000 devices as the store builds it at a restart (handles in id order,
// arrivals in the order sent) and as it grows live (handles in arrival order), beside a random ranking
// of the same size. A listing walks one path from the root, so its cost follows the depth: a depth
// within that of the random ranking keeps the crafted listing as fast, and no walk can run deep.
TEST(RankIndex, ACraftedRankingIsNoDeeperThanARandomOne) {
  constexpr std::uint32_t kCount = 250000;
  constexpr std::uint32_t kScore = 1000000;
  std::vector<std::uint32_t> order = crafted::sendingOrder(kCount);
  std::vector<RankEntry> restartedEntries;
  std::vector<RankEntry> randomEntries;
  std::mt19937 random(17);
  for (std::uint32_t i = 0; i < kCount; ++i) {
    restartedEntries.push_back({{kScore, i + 1}, order[i]});
    randomEntries.push_back({{static_cast<std::uint32_t>(random() % kScore), i + 1}, i});
  }
  RankIndex randomIndex;
  randomIndex.build(randomEntries);
  RankIndex restarted;
  restarted.build(restartedEntries);
  RankIndex live;
  for (std::uint32_t i = 0; i < kCount; ++i) live.set(i, {kScore, i + 1});
  const double bound = 2 * std::log2(kCount);
  for (const auto& [name, index] : {std::pair<const char*, const RankIndex*>{"restarted", &restarted}, {"live", &live}}) {
    SCOPED_TRACE(name);
    ASSERT_LE(index->depth(), bound);
    ASSERT_LE(index->depth(), randomIndex.depth());
  }
  // The next ordinary write lands below every crafted entry; the ends of the ranking are right.
  restarted.set(kCount, {5, kCount + 1});
  EXPECT_EQ(restarted.rankOf(kCount), kCount);
  EXPECT_EQ(restarted.rankOf(order.front()), 0u);
  EXPECT_EQ(restarted.rankOf(order.back()), kCount - 1);
  EXPECT_EQ(restarted.top(1).front().owner, order.front());
}

TEST(RankIndex, EmptyIndex) {
  RankIndex index;
  // Building from an empty list is allowed, and the queries that follow answer with zero, an empty
  // list or no key.
  index.build({});
  EXPECT_EQ(index.size(), 0u);
  EXPECT_TRUE(index.top(10).empty());
  EXPECT_EQ(index.countAhead({5, 1}, 0), 0u);
  EXPECT_FALSE(index.key(0));
  EXPECT_FALSE(index.erase(0));
}

}  // namespace
}  // namespace rankd
