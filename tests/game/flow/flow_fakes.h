// Fakes for the game-flow tests: sets of neighbours at guest addresses (fixed, or made on first
// use), and helpers to read the recorded call order.
#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "tests/support/guest_test.h"

class FakeSet {
 public:
  FakeSet(std::initializer_list<uint32_t> addrs) {
    for (uint32_t a : addrs) fakes_.push_back(std::make_unique<Fake>(a));
  }
  Fake& operator[](uint32_t addr) {
    for (auto& f : fakes_)
      if (f->addr() == addr) return *f;
    throw std::out_of_range("no fake at that address");
  }

 private:
  std::vector<std::unique_ptr<Fake>> fakes_;
};

// Fakes made on first use, each answering 0 unless told otherwise.
class Fakes {
 public:
  Fake& operator[](uint32_t a) {
    auto& p = m_[a];
    if (!p) {
      p = std::make_unique<Fake>(a);
      p->returns(0);
    }
    return *p;
  }
  void add(std::initializer_list<uint32_t> as) {
    for (uint32_t a : as) (*this)[a];
  }

 private:
  std::map<uint32_t, std::unique_ptr<Fake>> m_;
};

// The recorded call order restricted to the given addresses.
inline std::vector<uint32_t> calls_among(std::initializer_list<uint32_t> addrs) {
  std::vector<uint32_t> out;
  for (uint32_t a : fake_call_order())
    if (std::find(addrs.begin(), addrs.end(), a) != addrs.end()) out.push_back(a);
  return out;
}
