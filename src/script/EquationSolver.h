#pragma once

#include <vector>

class TEquationData;

// Called with the coefficients an equation's statement computed (none: the
// stored ones): gathers every equation connected to it through shared
// unknowns, solves the system and stores the solution into the unknowns,
// whose dependants then run with cause 203.
void SolvePartEquations(TEquationData* equation, const std::vector<double>* values);
