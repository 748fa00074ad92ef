/*
 * Answers listing requests by joining the index of one mode, which gives order and scores, with
 * the device table, which gives the nicknames.
 */
#include "server/ranking.h"

namespace rankd {

TopTen Ranking::topTen(int mode, std::string_view id) const {
  const RankIndex& index = modes_[mode];
  TopTen answer;
  std::vector<RankEntry> best = index.top(10);
  answer.records.reserve(best.size());
  for (const RankEntry& entry : best) answer.records.push_back({std::string(name(entry.owner)), entry.key.score});
  // A device that is unknown, or known without an entry in this mode, leaves `own` and `position`
  // as constructed.
  if (std::optional<Device> device = find(id)) {
    if (std::optional<RankKey> own = index.key(*device)) {
      answer.own = ListedEntry{std::string(name(*device)), own->score};
      answer.position = index.rankOf(*device);
    }
  }
  return answer;
}

void Ranking::reserve(std::size_t devices) {
  devices_.reserve(devices);
  for (RankIndex& index : modes_) index.reserve(devices);
}

}  // namespace rankd
