// DeviceFactory: what the four device factories share: their record map, its order and its release.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/DeviceKind.h"
#include "factory/GizmolFactory.h"

namespace sarnox {

/// Base of the audio, MIDI, ReWire and slave device factories: one ordered map
/// from CatalogRecord to the row (or slot) of its device, built once when the
/// factory is made. Records are kept in CatalogRecord order (type id then
/// display path); two equal records collapse into one entry that refers to the
/// later row. GUI thread only.
class DeviceFactory : public GizmolFactory {
public:
    /// A copy of every record, in map order.
    std::vector<CatalogRecord> catalog() override;

    /// Empties the record map (devices are read once, at start-up).
    void release() override;

protected:
    DeviceFactory() = default;

    /// Files a record for a row; an equal record already filed now refers to this row.
    void addRecord(const CatalogRecord& record, int row);

    /// The row of the first record (in map order) with this type id, and that
    /// record; -1 when none has it.
    int findRow(const std::string& typeId, CatalogRecord* record = nullptr) const;

    /// "Input", "Output" or "Duplex".
    static const char* kindWord(DeviceKind kind);

    /// Per-kind numbering of the listed rows: the next n for a kind, counted from 0.
    class KindCounter {
    public:
        int next(DeviceKind kind) { return counts_[static_cast<int>(kind)]++; }

    private:
        int counts_[3] = {0, 0, 0};
    };

private:
    std::map<CatalogRecord, int> records_;
};

}  // namespace sarnox
