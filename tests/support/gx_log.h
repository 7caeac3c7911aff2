// The recorder's logged calls as (name, arguments) pairs, for comparing with an expected list.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "sdk/gx/gx_state.h"

using GxLoggedCall = std::pair<std::string, std::vector<uint32_t>>;

inline std::vector<GxLoggedCall> gx_logged_calls() {
  std::vector<GxLoggedCall> out;
  for (const GxCall& k : gx_calls()) out.push_back({k.name, k.args});
  return out;
}
