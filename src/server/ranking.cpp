#include "server/ranking.h"

#include "server/messages.h"

namespace rankd {

TopTen Ranking::topTen(int mode, std::string_view id) const {
  const RankIndex& index = modes_[mode];
  TopTen answer;
  answer.records = best(mode);
  if (std::optional<Device> device = find(id)) {
    if (std::optional<RankKey> own = index.key(*device)) {
      answer.own = ListedEntry{std::string(name(*device)), own->score};
      answer.position = index.rankOf(*device);
    }
  }
  return answer;
}

std::shared_ptr<const TopRecords> Ranking::best(int mode) const {
  std::lock_guard lock(bestMutex_);
  std::shared_ptr<const TopRecords>& kept = best_[mode];
  if (!kept) {
    std::vector<ListedEntry> entries;
    for (const RankEntry& entry : modes_[mode].top(10)) entries.push_back({std::string(name(entry.owner)), entry.key.score});
    kept = makeTopRecords(std::move(entries));
  }
  return kept;
}

void Ranking::forgetBest(int mode) {
  std::lock_guard lock(bestMutex_);
  for (int m = 0; m < kModeCount; ++m) {
    if (mode < 0 || m == mode) best_[m].reset();
  }
}

void Ranking::reserve(std::size_t devices) {
  devices_.reserve(devices);
  for (RankIndex& index : modes_) index.reserve(devices);
}

}  // namespace rankd
