// The table of input layouts.
#include "conversion/input_layouts.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/file_access.h"
#include "platform/file_system.h"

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

// The layout named, else the one whose test of the first bytes
// takes them, else nied. A regular file is looked at and read again from
// its start; of standard input the bytes are kept in the request and put
// before the rest. Anything else (a named pipe) is not looked at.
const TInputLayout& ChooseInputLayout(const std::string& name, TInputRequest& request) {
    if (!name.empty()) return *FindInputLayout(name);
    bool detects = false;
    for (const TInputLayout& layout : InputLayouts()) detects = detects || bool(layout.Detect);
    std::string head;
    if (detects && request.Path == "-") {
        TFileHandle in = TFileHandle::Borrow(request.Descriptor, kStandardInputName);
        head.resize(kDetectBytes);
        std::size_t have = 0;
        while (have < head.size()) {
            const TReadResult r = in.Read(head.data() + have, head.size() - have);
            if (r.ErrorCode != 0) throw EInOutError(r.ErrorCode, kStandardInputName);
            if (r.Count == 0) break;
            have += r.Count;
        }
        head.resize(have);
        request.Prefix = head;
    } else if (detects && PathInfoOf(request.Path).Kind == TPathKind::Regular) {
        try {
            TFileHandle file = TFileHandle::OpenForReading(request.Path);
            head.resize(kDetectBytes);
            const TReadResult r = file.ReadAt(head.data(), head.size(), 0);
            head.resize(r.ErrorCode != 0 ? 0 : r.Count);
        } catch (const EInOutError&) {
            // The reader meets the failure with its own message.
        }
    }
    if (const TInputLayout* layout = DetectInputLayout(head)) return *layout;
    return *FindInputLayout("nied");
}

}  // namespace pelvaro::conversion
