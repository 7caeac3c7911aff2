// The mutation finder's fixture (tools/mutate.py list, the MutationSites test): every site of
// each class first, then the look-alikes that are none. It is parsed, never compiled.
#include "sites.h"

// The sites, one or two a line.
float sum3(float a, float b, float c) { return a + b + c; }
float signs(float a, float b, float c) { return a - b + c; }
float quotient(float a, float b, float c) { return a * b / c; }
float sum4(float a, float b, float c, float d) { return (a + b) + (c + d); }
float helpers(float a, float b, float c) { return sgl_mul(a, sgl_div(b, c)); }
float fused(float a, float b, float c) { return a * b + c; }
bool compared(float a, float b, float c) { return a * b < c; }
int truncated(float a, float b) { return int(a * b); }
double widened(float a, float b) { return a * b; }
bool below(int i, int n) { return i < n; }
bool at_least(float x, float y) { return x >= y; }
int upward(int n) {
  int s = 0;
  for (int i = 0; i < n; ++i) s += i;
  return s;
}
int stepped() {
  int s = 0;
  for (int k = 0; k < 12; k += 4) s += k;
  return s;
}
int downward(int n) {
  int s = 0;
  for (int i = n; i > 0; --i) s += i;
  return s;
}
template <class M>
float through(unsigned a, float b, float c) {
  return M::rf(a) * b + c;
}
float deduced(float a, float b, float c) { return std::least(a, b * c + a); }
float forwarded(float a, float b, float c) { return forward(b * c + a); }

// The look-alikes: none of these is a site.
double dsum(double a, double b, double c) { return a + b + c; }
int isum(int a, int b, int c) { return a * b + c + a; }
float pair(float a, float b) { return a + b; }
float widened_sum(float a, double d, float c) { return a + d + c; }
float stored(float a, float b) {
  float p = a * b;
  return p;
}
float returned(float a, float b) { return a / b; }
double dproduct(double a, double b, double c) { return a * b + c; }
bool in_macro(int a, int b) { return DM_FIXTURE_BELOW(a, b); }
bool in_argument(int a, int b) { return DM_FIXTURE_HOLDS(a <= b); }
