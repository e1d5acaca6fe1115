// The table of input layouts.
#include "conversion/input_layouts.h"

#include <algorithm>

namespace pelvaro::conversion {

namespace {

std::vector<TInputLayout>& Table() {
    static std::vector<TInputLayout> table = BuiltInInputLayouts();
    return table;
}

}  // namespace

const std::vector<TInputLayout>& InputLayouts() { return Table(); }

const TInputLayout* FindInputLayout(std::string_view name) {
    for (const TInputLayout& layout : Table()) {
        if (layout.Name == name) return &layout;
    }
    return nullptr;
}

void RegisterInputLayout(TInputLayout layout) {
    for (TInputLayout& row : Table()) {
        if (row.Name == layout.Name) {
            row = std::move(layout);
            return;
        }
    }
    Table().push_back(std::move(layout));
}

std::string InputLayoutNames() {
    std::vector<const TInputLayout*> named;
    for (const TInputLayout& layout : Table()) {
        if (layout.Named) named.push_back(&layout);
    }
    std::string names;
    for (std::size_t k = 0; k < named.size(); ++k) {
        if (k > 0) names += k + 1 == named.size() ? " or " : ", ";
        names += named[k]->Name;
    }
    return names;
}

const TInputLayout* DetectInputLayout(std::string_view firstBytes) {
    std::vector<const TInputLayout*> order;
    for (const TInputLayout& layout : Table()) {
        if (layout.Detect) order.push_back(&layout);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const TInputLayout* a, const TInputLayout* b) { return a->DetectOrder < b->DetectOrder; });
    for (const TInputLayout* layout : order) {
        if (layout->Detect(firstBytes)) return layout;
    }
    return nullptr;
}

}  // namespace pelvaro::conversion
