// The table of the built-in input layouts: one row per layout, the default
// (nied) first, then the agencies' downloads (input_layouts.cpp).
#include "inputs/builtin_layouts.h"
#include "inputs/input_layouts.h"

namespace pelvaro::conversion {

std::vector<TInputLayout> BuiltInInputLayouts() {
    std::vector<TInputLayout> layouts = {
        inputs::NiedLayout(),
        inputs::MecaALayout(),
        inputs::MecaCLayout(),
        inputs::ColumnsLayout(),
    };
    for (TInputLayout& layout : inputs::AgencyLayouts()) layouts.push_back(std::move(layout));
    return layouts;
}

}  // namespace pelvaro::conversion
