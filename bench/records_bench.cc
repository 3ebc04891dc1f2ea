// Reading what a user may hand over at any size, in time that grows with
// the size: a run's record of many members (at most kMaxRunRecordBytes),
// and an operator file of many operators, as tessela-check and a run read
// it. Each is timed at a size and ten times that size: the second figure
// should be about ten times the first, not a hundred.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/json.h"
#include "operators/check.h"
#include "operators/loader.h"

namespace {

using namespace tessela;

// A JSON object of that many members, each a distinct name.
std::string many_members(int64_t members) {
  std::string json = "{";
  for (int64_t k = 0; k < members; ++k) {
    json += (k == 0 ? "\"m" : ",\"m") + std::to_string(k) + "\":1";
  }
  return json + "}";
}

void BM_JsonOfManyMembers(benchmark::State& state) {
  const std::string json = many_members(state.range(0));
  for (auto _ : state) {
    JsonValue value;
    if (!parse_json(json, value).ok()) state.SkipWithError("not read");
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_JsonOfManyMembers)->Arg(9000)->Arg(90000)->Unit(benchmark::kMillisecond);

// An operator file of that many operators of one rule each, written to a
// temporary file; its path.
std::string many_operators(int64_t operators) {
  char path[] = "/tmp/tessela-records-bench-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd >= 0) ::close(fd);
  std::ofstream out(path);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Operators>\n";
  for (int64_t k = 0; k < operators; ++k) {
    out << "<OperatorID OID=\"Op" << k
        << "\"><Rule RUID=\"1\"><Condition CID=\"1\"><Direction>None</Direction>"
           "<Relation>Overlap</Relation></Condition><Action AID=\"1\"><Type>SOBE</Type>"
           "<Target>2</Target></Action></Rule></OperatorID>\n";
  }
  out << "<OperatorID OID=\"Redundancy\"></OperatorID>\n</Operators>\n";
  return path;
}

void BM_CheckManyOperators(benchmark::State& state) {
  const std::string path = many_operators(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(check_operator_file(path));
  std::remove(path.c_str());
}
BENCHMARK(BM_CheckManyOperators)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RunReadsManyOperators(benchmark::State& state) {
  const std::string path = many_operators(state.range(0));
  for (auto _ : state) {
    OperatorFileSnapshot snapshot;
    if (!snapshot.read(path, uint64_t{1} << 30).ok()) state.SkipWithError("not read");
    benchmark::DoNotOptimize(snapshot);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_RunReadsManyOperators)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
