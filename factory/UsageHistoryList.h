// UsageHistoryList: the rows of the palette's history, one per placed type, the most placed first.
#pragma once

#include <string>
#include <vector>

namespace sarnox {

/// What the palette's "History" page shows, without any window. Rows are
/// keyed by type id, not by their label: two types with one name are two
/// rows, and a row always drags its own type. Rows stand by descending count;
/// rows of equal count keep the order they came in. Plain value; GUI thread.
class UsageHistoryList {
public:
    struct Row {
        std::string typeId;
        /// The type's display name (the type id when it has none).
        std::string label;
        long count = 0;
    };

    /// Sets the row of the type to the count (a new row when there is none),
    /// then puts the rows in order again.
    void set(const std::string& typeId, const std::string& label, long count);
    /// Removes every row (the history was reset).
    void reset() { rows_.clear(); }

    const std::vector<Row>& rows() const { return rows_; }
    /// The row of a type, or null.
    const Row* find(const std::string& typeId) const;

private:
    std::vector<Row> rows_;
};

}  // namespace sarnox
