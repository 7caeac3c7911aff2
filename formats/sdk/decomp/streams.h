// Encoders of the decompressor's stream formats, for tests, fuzz seeds and test fonts: each
// returns a whole stream (4-byte header, then the data).
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace streams {
using Bytes = std::vector<uint8_t>;

inline Bytes header(uint8_t method, uint32_t size) {
  return {method, uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16)};
}

// LZ (0x10): greedy longest match of 3-18 bytes within 4,096 bytes back; groups of eight
// tokens behind a flag byte. With `min_len` above 18 every byte is a literal.
inline Bytes lz(const Bytes& in, size_t min_len = 3) {
  Bytes out = header(0x10, uint32_t(in.size()));
  size_t i = 0;
  while (i < in.size()) {
    size_t flag_at = out.size();
    out.push_back(0);
    for (int t = 0; t < 8 && i < in.size(); ++t) {
      size_t best = 0, best_disp = 0;
      for (size_t d = 1; d <= 4096 && d <= i; ++d) {
        size_t n = 0;
        while (n < 18 && i + n < in.size() && in[i + n] == in[i + n - d]) ++n;
        if (n > best) best = n, best_disp = d;
      }
      if (best >= min_len && best >= 3) {
        out[flag_at] |= uint8_t(0x80 >> t);
        out.push_back(uint8_t((best - 3) << 4 | (best_disp - 1) >> 8));
        out.push_back(uint8_t(best_disp - 1));
        i += best;
      } else {
        out.push_back(in[i++]);
      }
    }
  }
  return out;
}

// Run length (0x30): runs of 3-130 equal bytes, literal stretches of 1-128 bytes.
inline Bytes run_length(const Bytes& in) {
  Bytes out = header(0x30, uint32_t(in.size()));
  size_t i = 0;
  while (i < in.size()) {
    size_t run = 1;
    while (run < 130 && i + run < in.size() && in[i + run] == in[i]) ++run;
    if (run >= 3) {
      out.push_back(uint8_t(0x80 | (run - 3)));
      out.push_back(in[i]);
      i += run;
      continue;
    }
    size_t start = i, n = 0;
    while (n < 128 && i < in.size()) {
      size_t r = 1;
      while (r < 3 && i + r < in.size() && in[i + r] == in[i]) ++r;
      if (r >= 3) break;
      ++i, ++n;
    }
    out.push_back(uint8_t(n - 1));
    out.insert(out.end(), in.begin() + std::ptrdiff_t(start), in.begin() + std::ptrdiff_t(i));
  }
  return out;
}

// Huffman (0x24 with bits = 4, 0x28 with bits = 8). The tree is laid out breadth first; a
// child pair farther than the format's 6-bit offset reaches throws (keep alphabets small).
inline Bytes huffman(const Bytes& in, int bits) {
  std::vector<uint8_t> syms;
  for (uint8_t b : in) {
    if (bits == 8) {
      syms.push_back(b);
    } else {
      syms.push_back(b & 0x0F);
      syms.push_back(b >> 4);
    }
  }
  struct Node {
    uint32_t weight;
    int sym;  // -1 for an inner node
    std::shared_ptr<Node> kid[2];
  };
  std::map<int, uint32_t> freq;
  for (uint8_t s : syms) ++freq[s];
  while (freq.size() < 2) freq[freq.count(0) ? 1 : 0] += 0;  // the format needs two leaves
  std::vector<std::shared_ptr<Node>> pool;
  for (auto [s, f] : freq) pool.push_back(std::make_shared<Node>(Node{f, s, {}}));
  while (pool.size() > 1) {
    std::stable_sort(pool.begin(), pool.end(),
                     [](const auto& a, const auto& b) { return a->weight > b->weight; });
    auto b = pool.back();
    pool.pop_back();
    auto a = pool.back();
    pool.pop_back();
    pool.push_back(std::make_shared<Node>(Node{a->weight + b->weight, -1, {a, b}}));
  }
  // Breadth-first placement: the root at index 1, child pairs from index 2 on.
  Bytes tree(2, 0);
  std::map<int, std::vector<int>> codes;
  struct Item {
    std::shared_ptr<Node> node;
    size_t index;
    std::vector<int> code;
  };
  std::deque<Item> queue{{pool[0], 1, {}}};
  size_t next_pair = 0;
  while (!queue.empty()) {
    Item it = queue.front();
    queue.pop_front();
    size_t pair = next_pair++;
    size_t first = 2 + 2 * pair, off = (first - ((it.index & ~size_t(1)) + 2)) / 2;
    if (off > 63) throw std::runtime_error("huffman tree too wide for the 6-bit offsets");
    tree.resize(first + 2, 0);
    uint8_t node = uint8_t(off);
    for (int k = 0; k < 2; ++k) {
      const auto& kid = it.node->kid[k];
      std::vector<int> code = it.code;
      code.push_back(k);
      if (kid->sym >= 0) {
        node |= uint8_t(k == 0 ? 0x80 : 0x40);
        tree[first + size_t(k)] = uint8_t(kid->sym);
        codes[kid->sym] = code;
      } else {
        queue.push_back({kid, first + size_t(k), code});
      }
    }
    tree[it.index] = node;
  }
  while (tree.size() % 4) tree.push_back(0);
  tree[0] = uint8_t(tree.size() / 2 - 1);
  Bytes out = header(uint8_t(0x20 | bits), uint32_t(in.size()));
  for (uint8_t t : tree) out.push_back(t);
  uint32_t word = 0;
  int used = 0;
  auto flush = [&] {
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(word >> (8 * k)));
    word = 0;
    used = 0;
  };
  for (uint8_t s : syms)
    for (int bit : codes[s]) {
      word |= uint32_t(bit) << (31 - used);
      if (++used == 32) flush();
    }
  if (used) flush();
  return out;
}
}  // namespace streams
