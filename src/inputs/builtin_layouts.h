// The rows of the built-in input layouts, each made in the layout's own file.
#pragma once

#include "conversion/input_layouts.h"

namespace pelvaro::inputs {

conversion::TInputLayout NiedLayout();
conversion::TInputLayout ColumnsLayout();
conversion::TInputLayout MecaALayout();
conversion::TInputLayout MecaCLayout();

}  // namespace pelvaro::inputs
