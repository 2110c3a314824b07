// Tavrin7_TV6f for the fast numeric policy, compiled with the fast path's flags.
#define TAVRIN_NUMERICS FastNumerics
#include "../Tavrin7_TV6f.cpp"
