// BandGainComputers for the fast numeric policy, compiled with the fast path's flags.
#define TAVRIN_NUMERICS FastNumerics
#include "../stages/BandGainComputers.cpp"
