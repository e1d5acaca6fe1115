// The table of the built-in input layouts: one row per layout, the default
// (nied) first.
#include "inputs/input_layouts.h"

namespace pelvaro::conversion {

std::vector<TInputLayout> BuiltInInputLayouts() {
    return {
        inputs::NiedLayout(),
        inputs::MecaALayout(),
        inputs::MecaCLayout(),
        inputs::ColumnsLayout(),
    };
}

}  // namespace pelvaro::conversion
