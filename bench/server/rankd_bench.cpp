// Google Benchmark: the in-memory index, the device table, the listing answer's text and the embedded
// store's start, with 1,000,000 entries per mode.
// The start-up benchmark needs a seeded file: RANKD_BENCH_DB=<path> (bench/server/run.sh makes one).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "server/device_table.h"
#include "server/messages.h"
#include "server/rank_index.h"
#include "server/sqlite_store.h"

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

// The second number in /proc/self/statm counts resident pages, hence the multiplication by the
// page size. If the file cannot be read, the result is 0.
long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// The index lives inside the timed loop, so its destruction is measured along with the build,
// while making the input is not.
void BM_IndexBuild(benchmark::State& state) {
  std::vector<rankd::RankEntry> entries = randomEntries(kEntries);
  double bytesPerEntry = 0;
  for (auto _ : state) {
    rankd::RankIndex index;
    index.build(entries);
    bytesPerEntry = static_cast<double>(index.memoryBytes()) / static_cast<double>(index.size());
  }
  state.counters["index_bytes_per_entry"] = bytesPerEntry;
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond);

void BM_RankNearTheBottom(benchmark::State& state) {
  rankd::RankIndex index;
  std::vector<rankd::RankEntry> entries = randomEntries(kEntries);
  // Drawn scores start at 0, so a score of 1 puts owner 5 at the low end, next to the few entries
  // that drew 0 or 1.
  entries[5].key.score = 1;
  index.build(entries);
  for (auto _ : state) benchmark::DoNotOptimize(index.rankOf(5));
}
BENCHMARK(BM_RankNearTheBottom);

void BM_TopTen(benchmark::State& state) {
  rankd::RankIndex index;
  index.build(randomEntries(kEntries));
  for (auto _ : state) benchmark::DoNotOptimize(index.top(10));
}
BENCHMARK(BM_TopTen);

void BM_MoveAnEntry(benchmark::State& state) {
  rankd::RankIndex index;
  std::vector<rankd::RankEntry> entries = randomEntries(kEntries);
  index.build(entries);
  std::mt19937 random(9);
  // Built arrivals run from 0 to 999999 and the first move uses 1000001, so a moved entry's key
  // cannot equal another one.
  std::uint64_t arrival = kEntries;
  for (auto _ : state) {
    // A reference, so the vector keeps the same keys as the index and a second move of the same
    // entry starts from its latest score.
    rankd::RankEntry& e = entries[random() % kEntries];
    e.key = {e.key.score + 1, ++arrival};
    index.set(e.owner, e.key);
  }
}
BENCHMARK(BM_MoveAnEntry);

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
  for (int i = 0; i < 10; ++i) answer.records.push_back({"player_" + std::to_string(10000 + i), 999990u - i});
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
    // The store is destroyed at the end of each iteration. With the fixed threshold set in main,
    // glibc hands large freed blocks back to the system, so they do not hide the growth of the
    // next iteration.
    long before = residentBytes();
    rankd::SqliteStore store(path);
    if (!store.ok()) {
      state.SkipWithError(store.error().c_str());
      return;
    }
    long after = residentBytes();
    double entries = static_cast<double>(store.entryCount(0).value_or(0) + store.entryCount(1).value_or(0));
    state.counters["entries"] = entries;
    state.counters["load_s"] = store.loadSeconds();
    state.counters["rss_bytes_per_entry"] = static_cast<double>(after - before) / entries;
  }
}
// The count is fixed at two, and the counters set by the second iteration replace those of the
// first.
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
