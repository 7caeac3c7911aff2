// Double-precision math kernels (f1, f2 -> f1) on the host's libm.
#include <cmath>

#include "runtime/guest.h"
#include "sdk/crt/crt.h"

// Arc tangent of a single ratio, in radians from -pi/2 to pi/2.
double hle_math_double_kernel(double x) { return std::atan(x); }
HLE_FN(800E952C, 560, crt::math_double_kernel, hle_math_double_kernel);

double hle_cosine(double x) { return std::cos(x); }
HLE_FN(800E9788, 200, crt::cosine, hle_cosine);

double hle_sine(double x) { return std::sin(x); }
HLE_FN(800E9B94, 204, crt::sine, hle_sine);

double hle_tan(double x) { return std::tan(x); }
HLE_FN(800E9C60, 120, crt::tan, hle_tan);

// An argument outside -1 to 1 gives NaN; results run from 0 to pi.
double hle_arc_cosine(double x) { return std::acos(x); }
HLE_FN(800E9CD8, 4, crt::arc_cosine, hle_arc_cosine);

double hle_arc_sine(double x) { return std::asin(x); }
HLE_FN(800E9CDC, 4, crt::arc_sine, hle_arc_sine);

// y comes first, and both signs pick the quadrant: (1, -1) gives 3pi/4, where atan(-1) gives
// -pi/4.
double hle_arc_tangent2(double y, double x) { return std::atan2(y, x); }
HLE_FN(800E9CE0, 4, crt::arc_tangent2, hle_arc_tangent2);

// The result keeps the sign of x: fmod(-7, 3) is -1, not 2. A zero y gives NaN.
double hle_fmod(double x, double y) { return std::fmod(x, y); }
HLE_FN(800E9CE4, 4, crt::fmod, hle_fmod);

HLE_FN(800E9CF0, 4, crt::square_root, hle_square_root);

// ---- Without a known guest address: called by name ----------------------------------------
double hle_floor_double(double x) { return std::floor(x); }
// Zero gives minus infinity, a negative x NaN.
double hle_log_base10(double x) { return std::log10(x); }
