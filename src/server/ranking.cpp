#include "server/ranking.h"

namespace rankd {

Ranking::Device Ranking::device(std::string_view id) {
  auto [it, added] = ids_.try_emplace(std::string(id), static_cast<Device>(names_.size()));
  if (added) {
    names_.emplace_back();
    for (Mode& mode : modes_) mode.keys.push_back({0, kNoEntry});
  }
  return it->second;
}

std::optional<Ranking::Device> Ranking::find(std::string_view id) const {
  auto it = ids_.find(id);
  if (it == ids_.end()) return std::nullopt;
  return it->second;
}

std::optional<RankKey> Ranking::key(int mode, Device device) const {
  const RankKey& key = modes_[mode].keys[device];
  if (key.arrival == kNoEntry) return std::nullopt;
  return key;
}

void Ranking::setKey(int mode, Device device, RankKey key) {
  Mode& m = modes_[mode];
  if (m.keys[device].arrival != kNoEntry) m.index.erase(m.keys[device]);
  m.keys[device] = key;
  m.index.insert({key, device});
}

void Ranking::loadMode(int mode, std::vector<RankEntry> entries) {
  Mode& m = modes_[mode];
  for (const RankEntry& entry : entries) m.keys[entry.owner] = entry.key;
  m.index.build(std::move(entries));
}

TopTen Ranking::topTen(int mode, std::string_view id) const {
  const Mode& m = modes_[mode];
  TopTen answer;
  for (const RankEntry& entry : m.index.top(10)) answer.records.push_back({names_[entry.owner], entry.key.score});
  if (std::optional<Device> device = find(id)) {
    if (std::optional<RankKey> own = key(mode, *device)) {
      answer.own = ListedEntry{names_[*device], own->score};
      answer.position = m.index.rankOf(*own);
    }
  }
  return answer;
}

void Ranking::reserve(std::size_t devices) {
  ids_.reserve(devices);
  names_.reserve(devices);
  for (Mode& mode : modes_) mode.keys.reserve(devices);
}

}  // namespace rankd
