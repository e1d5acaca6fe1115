// Which nodal planes each record gives: the plane of the input, the other
// one, or both (given first). The one plane choice of every writer.
#pragma once

namespace pelvaro::conversion {

enum class TPlaneChoice { Given, Auxiliary, Both };

}  // namespace pelvaro::conversion
