// The NIED input: strike, dip and rake as the first three numbers of each
// record, read by the specified reader.
#include "inputs/builtin_layouts.h"

namespace pelvaro::inputs {

conversion::TInputLayout NiedLayout() {
    conversion::TInputLayout layout;
    layout.Name = "nied";
    layout.Help = "nied (the default): strike, dip and rake as the first three numbers of each record";
    layout.Make = conversion::MakeNiedSource;
    return layout;
}

}  // namespace pelvaro::inputs
