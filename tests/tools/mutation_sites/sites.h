// The mutation finder's fixture header: a macro whose comparison is the header's, and the
// runtime's single-precision helpers as the finder knows them (by name).
#pragma once

#define DM_FIXTURE_BELOW(a, b) ((a) < (b))
#define DM_FIXTURE_HOLDS(x) (x)

float sgl_mul(double a, double b);
float sgl_div(double a, double b);

// A call whose parameter type is deduced from its argument, as std::min's is.
template <class T>
T least(T a, T b);

// A memory-access policy, as a template's parameter: its reads return floats.
struct Plain {
  static float rf(unsigned addr);
};
