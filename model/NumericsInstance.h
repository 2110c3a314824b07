#pragma once

#include "Numerics.h"

// A stage templated on a numeric policy is defined in its .cpp file and instantiated at the end
// of it for TAVRIN_NUMERICS: ExactNumerics when the file is compiled on its own, FastNumerics when
// a file under fast/ (compiled with the fast path's flags) defines it and includes the .cpp.
#ifndef TAVRIN_NUMERICS
#define TAVRIN_NUMERICS ExactNumerics
#endif
