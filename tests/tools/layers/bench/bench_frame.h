// A fixture of the source check: the benchmarks do not include the fuzz targets or the tests.
#pragma once
#include "fuzz/fuzz_target.h"          // refused
#include "tests/support/guest_test.h"  // refused
#include "tools/synthetic_game.h"
