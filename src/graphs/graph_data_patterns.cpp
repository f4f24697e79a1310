// Fixed drawing data of the plots: the six point symbols. (The twenty fill patterns
// are the screens', beside window.h: src/session/fill_patterns.cpp.)
#include "graphs/graphs.h"

// Symbols: the first point is relative to the data point, every further point to
// the previous one (graph_polyline).
static const SymbolPoint square[] = {{-2, -2}, {4, 0}, {0, 4}, {-4, 0}, {0, -4}};
static const SymbolPoint triangle[] = {{0, -3}, {2, 5}, {-4, 0}, {2, -5}};
static const SymbolPoint diamond[] = {{0, -3}, {3, 3}, {-3, 3}, {-3, -3}, {3, -3}};
static const SymbolPoint plus[] = {{0, 0}, {-2, 0}, {4, 0}, {-2, 0}, {0, -2}, {0, 4}};
static const SymbolPoint crossed_square[] = {{-2, -2}, {4, 0}, {0, 4},  {-4, 0}, {0, -4},
                                             {4, 4},   {-2, -2}, {-2, 2}, {4, -4}};
static const SymbolPoint star[] = {{0, 0}, {-2, 0}, {4, 0}, {-2, 0}, {0, -2}, {0, 4},
                                   {0, -2}, {1, 1}, {-2, -2}, {1, 1}, {-1, 1}, {2, -2}};

#define COUNT_OF(a) (int)(sizeof(a) / sizeof((a)[0]))
const SymbolPoint *const graph_symbol_shapes[6] = {square, triangle, diamond, plus, crossed_square, star};
const int graph_symbol_lengths[6] = {COUNT_OF(square), COUNT_OF(triangle), COUNT_OF(diamond),
                                     COUNT_OF(plus), COUNT_OF(crossed_square), COUNT_OF(star)};
