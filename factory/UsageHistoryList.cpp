// The rows of the palette's history.
#include "factory/UsageHistoryList.h"

#include <algorithm>

namespace sarnox {

// With rows A(3) and B(2), set("B", "", 3) keeps B's label and leaves B after A, because the
// stable sort keeps equal counts in their current order. A new row with an empty label shows its
// type id.
void UsageHistoryList::set(const std::string& typeId, const std::string& label, long count) {
    auto row = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.typeId == typeId; });
    if (row == rows_.end()) {
        rows_.push_back(Row{typeId, label.empty() ? typeId : label, count});
    } else {
        row->count = count;
        if (!label.empty()) row->label = label;
    }
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.count > b.count; });
}

const UsageHistoryList::Row* UsageHistoryList::find(const std::string& typeId) const {
    for (const Row& row : rows_)
        if (row.typeId == typeId) return &row;
    return nullptr;
}

}  // namespace sarnox
