#include "server/rank_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace rankd {
namespace {

// A sorted vector is the obvious ranking; the treap must agree with it after every change.
class Oracle {
 public:
  void insert(const RankEntry& e) { entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), e, less), e); }
  void erase(const RankKey& k) {
    entries_.erase(std::find_if(entries_.begin(), entries_.end(),
                                [&](const RankEntry& e) { return e.key.score == k.score && e.key.arrival == k.arrival; }));
  }
  std::uint32_t rankOf(const RankKey& k) const {
    return static_cast<std::uint32_t>(std::count_if(entries_.begin(), entries_.end(),
                                                    [&](const RankEntry& e) { return ranksAhead(e.key, k); }));
  }
  const std::vector<RankEntry>& entries() const { return entries_; }

 private:
  static bool less(const RankEntry& a, const RankEntry& b) { return ranksAhead(a.key, b.key); }
  std::vector<RankEntry> entries_;
};

void expectSame(const RankIndex& index, const Oracle& oracle, std::size_t k) {
  ASSERT_EQ(index.size(), oracle.entries().size());
  std::vector<RankEntry> top = index.top(k);
  ASSERT_EQ(top.size(), std::min(k, oracle.entries().size()));
  for (std::size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(top[i].owner, oracle.entries()[i].owner) << "place " << i;
    EXPECT_EQ(index.rankOf(oracle.entries()[i].key), i);
  }
}

TEST(RankIndex, AgreesWithASortedListThroughInsertsAndErases) {
  std::mt19937 random(7);
  RankIndex index(42);
  Oracle oracle;
  std::map<std::uint32_t, RankKey> live;  // owner -> key
  std::uint64_t arrival = 0;
  for (int step = 0; step < 4000; ++step) {
    std::uint32_t owner = random() % 300;
    auto it = live.find(owner);
    if (it != live.end() && random() % 3 == 0) {
      EXPECT_TRUE(index.erase(it->second));
      oracle.erase(it->second);
      live.erase(it);
    } else {
      if (it != live.end()) {
        index.erase(it->second);
        oracle.erase(it->second);
      }
      RankEntry entry{{static_cast<std::uint32_t>(random() % 50), ++arrival}, owner};
      index.insert(entry);
      oracle.insert(entry);
      live[owner] = entry.key;
    }
    // Ranks of keys that are not in the index count the entries ahead of them as well.
    RankKey probe{static_cast<std::uint32_t>(random() % 52), random() % (arrival + 2)};
    ASSERT_EQ(index.rankOf(probe), oracle.rankOf(probe)) << "step " << step;
    if (step % 97 == 0) expectSame(index, oracle, 1000);
  }
  expectSame(index, oracle, 10);
  EXPECT_FALSE(index.erase({999, 1})) << "erasing a missing key changes nothing";
  EXPECT_EQ(index.size(), live.size());
}

TEST(RankIndex, BuildGivesTheSameRankingAsInserts) {
  std::mt19937 random(11);
  std::vector<RankEntry> entries;
  for (std::uint32_t i = 0; i < 5000; ++i) entries.push_back({{static_cast<std::uint32_t>(random() % 100), i}, i});
  std::shuffle(entries.begin(), entries.end(), random);
  RankIndex built;
  built.build(entries);
  Oracle oracle;
  for (const RankEntry& e : entries) oracle.insert(e);
  expectSame(built, oracle, entries.size());
  // The built tree must stay a valid treap: later changes keep it consistent.
  for (int i = 0; i < 500; ++i) {
    RankEntry e = entries[i];
    built.erase(e.key);
    oracle.erase(e.key);
    e.key = {static_cast<std::uint32_t>(random() % 100), 10000u + i};
    built.insert(e);
    oracle.insert(e);
  }
  expectSame(built, oracle, entries.size());
}

TEST(RankIndex, EmptyIndex) {
  RankIndex index;
  index.build({});
  EXPECT_EQ(index.size(), 0u);
  EXPECT_TRUE(index.top(10).empty());
  EXPECT_EQ(index.rankOf({5, 1}), 0u);
}

}  // namespace
}  // namespace rankd
