// The mutation finder's fixture header: a macro whose comparison is the header's, and the
// runtime's single-precision helpers as the finder knows them (by name).
#pragma once

#define DM_FIXTURE_BELOW(a, b) ((a) < (b))
#define DM_FIXTURE_HOLDS(x) (x)

float sgl_mul(double a, double b);
float sgl_div(double a, double b);

// A standard template whose parameter type is deduced from its arguments, as std::min's is:
// it takes no double beside a float.
namespace std {
template <class T>
T least(T a, T b);
}

// A template of the program's own that deduces its parameter and converts it itself, as the
// guest call wrappers do: a double reaches the callee unrounded.
template <class T>
float forward(T x);

// A memory-access policy, as a template's parameter: its reads return floats.
struct Plain {
  static float rf(unsigned addr);
};
