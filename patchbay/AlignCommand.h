// The undoable lining up and spacing out of the selected modules' boxes.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "patchbay/CommandBase.h"

namespace sarnox {

class GLObject;

/// "Align Selection": lines up or spaces out the selected bodies. Each body
/// is recorded on its own, by its module's unique id and its part (a duplex
/// device's second body moves alone), in the order of the ids as plain
/// strings, then of the parts: x and y from the module's geometry of that
/// part, the box's width and height from the body. Do computes the new places
/// from that record (so a redo gives the result of the first Do), Undo puts
/// the recorded places back; both move the bodies (their connectors and
/// cables follow) and store each geometry's x and y, keeping the width and
/// height the geometry had. Cables and other objects in the selection are
/// ignored; a module that is gone by then is skipped. GUI thread only.
class AlignCommand : public CommandBase {
public:
    /// The patchbay's y axis points up. Truncation below is toward zero.
    enum class Mode {
        CenterHorizontally = 0,  ///< the middles on one horizontal line
        Top = 1,                 ///< every y the highest truncated y
        Bottom = 2,              ///< every y the lowest truncated y
        CenterVertically = 3,    ///< the middles on one vertical line
        Left = 4,                ///< every x the lowest truncated x
        Right = 5,               ///< every right edge the highest truncated one
        DistributeHorizontally = 6,  ///< by x, each 20 right of the one before
        DistributeVertically = 7,    ///< by y, each 50 above the one before
    };

    /// `selected`: the scene's selected drawn objects.
    AlignCommand(const std::vector<GLObject*>& selected, Patchbay* patchbay, Mode mode);

    /// Always true.
    bool Do() override;
    /// Always true.
    bool Undo() override;

    /// One recorded body: place, box size and the geometry's own size.
    struct Entry {
        float x = 0;
        float y = 0;
        float w = 0;   ///< the body's width
        float h = 0;   ///< the body's height
        float geometryW = 0;
        float geometryH = 0;
    };
    /// Module id and part.
    using Key = std::pair<std::string, int>;

    /// The new places for the mode, in the order they are applied.
    static std::vector<std::pair<Key, Entry>> arrange(const std::map<Key, Entry>& entries, Mode mode);

    const std::map<Key, Entry>& getEntries() const { return entries_; }

private:
    /// Moves the body of that part and stores the place in its geometry.
    void place(const Key& key, const Entry& entry) const;

    Mode mode_;
    std::map<Key, Entry> entries_;
};

}  // namespace sarnox
