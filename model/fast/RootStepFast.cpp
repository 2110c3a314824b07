// The root step for the fast model, compiled with the fast path's flags.
#define TAVRIN_NUMERICS FastNumerics
#include "../RootStep.cpp"
