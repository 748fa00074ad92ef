// Google Benchmark: the in-memory index (beside the treap it replaced), the device table, the listing
// answer's text and the embedded store's start, with 1,000,000 entries per mode unless named.
// The start-up benchmark needs a seeded file: RANKD_BENCH_DB=<path> (bench/server/run.sh makes one).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>

#include "crafted_ranking.h"
#include "server/device_table.h"
#include "server/messages.h"
#include "server/rank_index.h"
#include "server/sqlite_store.h"
#include "treap_index.h"

namespace {

// Size of the in-memory data set that the index and device table benchmarks share.
constexpr std::uint32_t kEntries = 1000000;

// The fixed seed gives every caller the same entries. Scores from 0 to 999999 repeat, so the
// second part of the key, set to i, keeps the keys distinct. Owner i sits at position i, which
// lets callers change entries[5] and then ask for owner 5.
std::vector<rankd::RankEntry> randomEntries(std::uint32_t count) {
  std::mt19937 random(3);
  std::vector<rankd::RankEntry> entries;
  entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) entries.push_back({{static_cast<std::uint32_t>(random() % 1000000), i}, i});
  return entries;
}

// The crafted ranking as the store loads it at a restart: handles in id order, one score, arrivals in
// the order the attacker sent them.
std::vector<rankd::RankEntry> craftedEntries(std::uint32_t count) {
  std::vector<std::uint32_t> order = rankd::crafted::sendingOrder(count);
  std::vector<rankd::RankEntry> entries;
  entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) entries.push_back({{1000000, i + 1}, order[i]});
  return entries;
}

// The second number in /proc/self/statm counts resident pages, hence the multiplication by the
// page size. If the file cannot be read, the result is 0.
long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// "after" is the index the service uses, "before" the treap it replaced: every index benchmark runs
// on both, in the same process.
using After = rankd::RankIndex;
using Before = bench::TreapIndex;

enum class Shape { random, crafted };

// One built index per kind at a time, kept across the benchmark's calls (building 5,000,000 entries
// takes seconds) and dropped when another size or shape is asked for.
template <typename Index>
const Index& builtIndex(std::uint32_t count, Shape shape) {
  static std::unique_ptr<Index> index;
  static std::pair<std::uint32_t, Shape> built{0, Shape::random};
  if (!index || built != std::pair{count, shape}) {
    index.reset();
    index = std::make_unique<Index>();
    index->build(shape == Shape::random ? randomEntries(count) : craftedEntries(count));
    built = {count, shape};
  }
  return *index;
}

// Handles of random askers, drawn before the timing starts.
std::vector<std::uint32_t> randomAskers(std::uint32_t count) {
  std::mt19937 random(5);
  std::vector<std::uint32_t> askers(1 << 16);
  for (std::uint32_t& a : askers) a = random() % count;
  return askers;
}

template <typename Index>
void BM_IndexBuild(benchmark::State& state) {
  std::vector<rankd::RankEntry> entries = randomEntries(kEntries);
  for (auto _ : state) {
    Index index;
    index.build(entries);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK_TEMPLATE(BM_IndexBuild, Before)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_IndexBuild, After)->Unit(benchmark::kMillisecond);

void BM_IndexBytesPerEntry(benchmark::State& state) {
  rankd::RankIndex index;
  index.build(randomEntries(kEntries));
  for (auto _ : state) benchmark::DoNotOptimize(index.memoryBytes());
  state.counters["index_bytes_per_entry"] = static_cast<double>(index.memoryBytes()) / static_cast<double>(index.size());
}
BENCHMARK(BM_IndexBytesPerEntry)->Iterations(1);

// The place of a random asker in a random ranking of `range(0)` entries: what every listing asks.
template <typename Index>
void BM_RankOfARandomAsker(benchmark::State& state) {
  auto count = static_cast<std::uint32_t>(state.range(0));
  const Index& index = builtIndex<Index>(count, Shape::random);
  std::vector<std::uint32_t> askers = randomAskers(count);
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(index.rankOf(askers[next++ & (askers.size() - 1)]));
}
BENCHMARK_TEMPLATE(BM_RankOfARandomAsker, Before)->Arg(1000)->Arg(100000)->Arg(1000000)->Arg(5000000);
BENCHMARK_TEMPLATE(BM_RankOfARandomAsker, After)->Arg(1000)->Arg(100000)->Arg(1000000)->Arg(5000000);

// A listing's index work (the ten best and a random asker's place) in the crafted ranking of 250,000
// entries and in a random one of the same size; `depth` is the tree's.
template <typename Index, Shape kShape>
void BM_ListingOf250000(benchmark::State& state) {
  constexpr std::uint32_t kCount = 250000;
  const Index& index = builtIndex<Index>(kCount, kShape);
  std::vector<std::uint32_t> askers = randomAskers(kCount);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.top(10));
    benchmark::DoNotOptimize(index.rankOf(askers[next++ & (askers.size() - 1)]));
  }
  state.counters["depth"] = static_cast<double>(index.depth());
}
BENCHMARK_TEMPLATE(BM_ListingOf250000, Before, Shape::random);
BENCHMARK_TEMPLATE(BM_ListingOf250000, Before, Shape::crafted);
BENCHMARK_TEMPLATE(BM_ListingOf250000, After, Shape::random);
BENCHMARK_TEMPLATE(BM_ListingOf250000, After, Shape::crafted);

template <typename Index>
void BM_TopTen(benchmark::State& state) {
  const Index& index = builtIndex<Index>(kEntries, Shape::random);
  for (auto _ : state) benchmark::DoNotOptimize(index.top(10));
}
BENCHMARK_TEMPLATE(BM_TopTen, Before);
BENCHMARK_TEMPLATE(BM_TopTen, After);

// A random device's entry moved to a better score, as a submission does.
template <typename Index>
void BM_MoveAnEntry(benchmark::State& state) {
  Index index;
  std::vector<rankd::RankEntry> entries = randomEntries(kEntries);
  index.build(entries);
  std::mt19937 random(9);
  std::uint64_t arrival = kEntries;
  for (auto _ : state) {
    rankd::RankEntry& e = entries[random() % kEntries];
    e.key = {e.key.score + 1, ++arrival};
    index.set(e.owner, e.key);
  }
}
BENCHMARK_TEMPLATE(BM_MoveAnEntry, Before);
BENCHMARK_TEMPLATE(BM_MoveAnEntry, After);

// The product wraps at 32 bits, and since the multiplier is odd, different i give different
// leading digits. For example, i = 1 gives 9e3779b1-0000-4000-8000-000000000001. The text is 36
// characters long, which fits the buffer with its terminator.
std::string uuidLike(std::uint32_t i) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", i * 2654435761u, i);
  return text;
}

void BM_DeviceTableFind(benchmark::State& state) {
  rankd::DeviceTable table;
  for (std::uint32_t i = 0; i < kEntries; ++i) table.add(uuidLike(i));
  std::mt19937 random(5);
  std::vector<std::string> asked;
  // The ids are formatted before the timed loop so that only the lookup is measured. Each of them
  // was added above, so no miss is timed.
  for (int i = 0; i < 1024; ++i) asked.push_back(uuidLike(random() % kEntries));
  std::size_t next = 0;
  // The mask wraps the counter because 1024 is a power of two: position 1024 becomes 0 again.
  for (auto _ : state) benchmark::DoNotOptimize(table.find(asked[next++ & 1023]));
  state.counters["bytes_per_device"] = static_cast<double>(table.memoryBytes()) / kEntries;
}
BENCHMARK(BM_DeviceTableFind);

// The listing's answer text: ten names of 12 bytes, the asker's entry and place.
void BM_TopTenBody(benchmark::State& state) {
  rankd::TopTen answer;
  std::vector<rankd::ListedEntry> entries;
  for (int i = 0; i < 10; ++i) entries.push_back({"player_" + std::to_string(10000 + i), 999990u - i});
  answer.records = rankd::makeTopRecords(std::move(entries));
  answer.own = rankd::ListedEntry{"Zo\xc3\xab \"q\"", 1};
  answer.position = 999999;
  for (auto _ : state) benchmark::DoNotOptimize(rankd::topTenBody(answer));
}
BENCHMARK(BM_TopTenBody);

// The whole start of the embedded store: reading every row and building both indexes.
void BM_StoreStart(benchmark::State& state) {
  const char* path = std::getenv("RANKD_BENCH_DB");
  if (!path) {
    state.SkipWithError("set RANKD_BENCH_DB to a seeded database (bench/server/run.sh)");
    return;
  }
  for (auto _ : state) {
    long before = residentBytes();
    rankd::SqliteStore store(path);
    if (!store.ok()) {
      state.SkipWithError(store.error().c_str());
      return;
    }
    long after = residentBytes();
    // The embedded store counts from memory, before the call returns.
    double entries = 0;
    store.entryCounts([&entries](rankd::EntryCounts counts) {
      entries = static_cast<double>(counts[0].value_or(0) + counts[1].value_or(0));
    });
    state.counters["entries"] = entries;
    state.counters["load_s"] = store.loadSeconds();
    state.counters["rss_bytes_per_entry"] = static_cast<double>(after - before) / entries;
  }
}
BENCHMARK(BM_StoreStart)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  // As in quobs-rankd's own main, so the store's resident memory is measured the same way.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  // Initialize takes the flags it knows out of argv, so the check after it must come second and
  // sees only the leftovers.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
