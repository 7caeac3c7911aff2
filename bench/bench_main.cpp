// Benchmarks run the runtime on the real clock with guest memory mapped.
#include <benchmark/benchmark.h>

#include "runtime/runtime.h"

int main(int argc, char** argv) {
  runtime_init(ClockMode::Real);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
