// Guest tests over the synthetic folder's main.dol: the image loaded into guest memory, the
// folder's other files kept beside it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/dol.h"
#include "tests/support/guest_test.h"
#include "tools/synthetic_game.h"

class SyntheticImageTest : public GuestTest {
 protected:
  // Loads main.dol of a folder written with `options` and keeps its files.
  void load(const SyntheticOptions& options = {}) {
    const std::vector<uint8_t> image = synthetic_dol(nullptr, nullptr, &files_, options);
    const DolParse parsed = dol_parse(image);
    ASSERT_TRUE(parsed.dol) << parsed.error;
    dol_load(*parsed.dol, image);
  }
  // The folder's file `name` (empty when it has none).
  std::vector<uint8_t> file(const std::string& name) const {
    const auto it = files_.find(name);
    return it == files_.end() ? std::vector<uint8_t>{} : it->second;
  }
  SyntheticFiles files_;
};
