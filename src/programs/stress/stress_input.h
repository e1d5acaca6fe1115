// The input of pelvaro-stress: the mechanisms of the NIED reader's data set
// or of the catalogue reader's records, as the inversion takes them. The one
// place that knows the readers, so another source can take its place.
#pragma once

#include <string>
#include <vector>

#include "mechanism/mechanism.h"
#include "options.h"
#include "stress/stress_inversion.h"

namespace pelvaro::stress_program {

struct TStressInput {
    std::vector<stress::TFault> Faults;
    std::vector<TPlaneAngles> Angles;  // the given planes
    std::vector<long long> Lines;      // the line each record began on (0 where the reader does not say)
    stress::TGroups Groups;            // with --group-by or --cells
    bool Grouped = false;
    std::size_t Ungrouped = 0;  // mechanisms without a text or position for their group
};

// Reads the input named by options; inputDescriptor is read for "-". Fails
// with the readers' errors (EInOutError, ECatalogueError, EOverflow) or with
// EPelvaroError for a --group-by column the input does not have.
TStressInput ReadStressInput(const TStressOptions& options, int inputDescriptor);

}  // namespace pelvaro::stress_program
