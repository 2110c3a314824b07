// FourBandCrossover for the fast numeric policy, compiled with the fast path's flags.
#define TAVRIN_NUMERICS FastNumerics
#include "../stages/FourBandCrossover.cpp"
