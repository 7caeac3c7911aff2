// Matrices as the guest stores them: rows of four big-endian words. In plain memory a matrix moves
// as one block; elsewhere (the hardware window) word by word, as the guest's stores would.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/guest.h"

namespace mtx_detail {
template <int Rows>
struct MatrixWords {
  uint32_t w[Rows * 4];
};

template <int Rows>
MatrixWords<Rows> matrix_words(const float (&m)[Rows][4]) {
  MatrixWords<Rows> b;
  for (int k = 0; k < Rows * 4; ++k)
    b.w[k] = __builtin_bswap32(std::bit_cast<uint32_t>(m[k / 4][k % 4]));
  return b;
}

template <int Rows>
void store_matrix_words(uint32_t a, const MatrixWords<Rows>& b) {
  if (plain_range(a, sizeof b.w)) {
    std::memcpy(host_ptr(a), b.w, sizeof b.w);
    return;
  }
  for (int k = 0; k < Rows * 4; ++k) W32(a + 4 * k, __builtin_bswap32(b.w[k]));
}

// The matrix of the last inputs, for routines whose callers build the same matrix again and again
// (every screen text, each 2D pass). Their matrix is a function of the inputs' bits alone (single
// precision, round to nearest), so a hit gives the words a computation would.
template <int Rows, size_t N>
class LastMatrix {
 public:
  // The words for the inputs `in`; `make` (the matrix's float rows) runs only when they differ
  // from the last ones.
  template <class Make>
  const MatrixWords<Rows>& words(const uint32_t (&in)[N], Make make) {
    bool hit = valid_;
    for (size_t k = 0; k < N; ++k) hit = hit && in_[k] == in[k];
    if (!hit) {
      out_ = matrix_words<Rows>(make().m);
      std::memcpy(in_, in, sizeof in_);
      valid_ = true;
    }
    return out_;
  }

 private:
  bool valid_ = false;
  uint32_t in_[N];
  MatrixWords<Rows> out_;
};
}  // namespace mtx_detail
