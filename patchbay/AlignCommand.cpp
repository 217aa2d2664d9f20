// Lining up and spacing out the selected bodies, undoably.
#include "patchbay/AlignCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/Gizmol.h"
#include "patchbay/Body.h"
#include "patchbay/Scene.h"

namespace sarnox {

namespace {

/// v truncated toward zero into 32 bits (out-of-range values clamp; NaN is 0).
std::int64_t truncated(double v) {
    // std::clamp passes NaN through, and converting NaN to an integer is undefined, so NaN is
    // caught first.
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // The cast truncates toward zero, so -2.7 gives -2. The 64-bit result lets callers add widths
    // and sum two bounds without overflowing 32 bits.
    return static_cast<std::int64_t>(std::clamp(v, lo, hi));
}

}  // namespace

AlignCommand::AlignCommand(const std::vector<GLObject*>& selected, Patchbay* patchbay, Mode mode)
    : CommandBase("Align Selection", patchbay), mode_(mode) {
    for (GLObject* object : selected) {
        auto* body = dynamic_cast<Body*>(object);
        // Cables and bodies without a module are skipped.
        if (!body || !body->getGizmol()) continue;
        Gizmol* module = body->getGizmol();
        const int part = body->getPart();
        Entry entry;
        const auto& geometries = module->getGeometries();
        // A part with no geometry falls back to the body's position and leaves geometryW and
        // geometryH at 0.
        if (part >= 0 && static_cast<std::size_t>(part) < geometries.size()) {
            const Geometry& g = geometries[static_cast<std::size_t>(part)];
            entry.x = g.x;
            entry.y = g.y;
            entry.geometryW = g.w;
            entry.geometryH = g.h;
        } else {
            entry.x = static_cast<float>(body->getPosition().x);
            entry.y = static_cast<float>(body->getPosition().y);
        }
        entry.w = static_cast<float>(body->getWidth());
        entry.h = static_cast<float>(body->getHeight());
        // Selecting the same module part twice keeps only the later record.
        entries_[Key(module->getId(), part)] = entry;
    }
}

std::vector<std::pair<AlignCommand::Key, AlignCommand::Entry>> AlignCommand::arrange(
    const std::map<Key, Entry>& entries, Mode mode) {
    // The copy is in map order: ids as strings, then parts. The map itself is never changed, so a
    // redo arranges from the same record.
    std::vector<std::pair<Key, Entry>> placed(entries.begin(), entries.end());
    if (placed.empty()) return placed;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    // lo and hi start at opposite extremes, so the first value replaces each of them.
    std::int64_t lo = kMax;
    std::int64_t hi = kMin;
    switch (mode) {
        case Mode::CenterHorizontally: {
            for (const auto& [key, e] : placed) {
                lo = std::min(lo, truncated(e.y));
                // The far edge is the truncated y plus the height, truncated again. For example, y
                // = 10.7 and h = 30 give lo 10 and hi 40, so the middle is 25 and the new y is 25
                // - 15 = 10.
                hi = std::max(hi, truncated(static_cast<double>(truncated(e.y)) + e.h));
            }
            // Integer division truncates toward zero: lo = -3 and hi = 0 give a middle of -1.
            const std::int64_t middle = (lo + hi) / 2;
            for (auto& [key, e] : placed) e.y = static_cast<float>(middle - e.h * 0.5);
            break;
        }
        case Mode::Top:
            for (const auto& [key, e] : placed) hi = std::max(hi, truncated(e.y));
            for (auto& [key, e] : placed) e.y = static_cast<float>(hi);
            break;
        case Mode::Bottom:
            for (const auto& [key, e] : placed) lo = std::min(lo, truncated(e.y));
            for (auto& [key, e] : placed) e.y = static_cast<float>(lo);
            break;
        case Mode::CenterVertically: {
            for (const auto& [key, e] : placed) {
                lo = std::min(lo, truncated(e.x));
                hi = std::max(hi, truncated(static_cast<double>(truncated(e.x)) + e.w));
            }
            const std::int64_t middle = (lo + hi) / 2;
            for (auto& [key, e] : placed) e.x = static_cast<float>(middle - e.w * 0.5);
            break;
        }
        case Mode::Left:
            for (const auto& [key, e] : placed) lo = std::min(lo, truncated(e.x));
            for (auto& [key, e] : placed) e.x = static_cast<float>(lo);
            break;
        case Mode::Right:
            // For example, x = 10 with w = 100 and x = 50 with w = 30 have right edges 110 and 80,
            // so hi is 110 and the new x values are 10 and 80.
            for (const auto& [key, e] : placed) hi = std::max(hi, truncated(static_cast<double>(e.x) + e.w));
            for (auto& [key, e] : placed) e.x = static_cast<float>(hi - static_cast<double>(e.w));
            break;
        case Mode::DistributeHorizontally:
        case Mode::DistributeVertically: {
            const bool across = mode == Mode::DistributeHorizontally;
            // Equal truncated places keep the order of the keys.
            std::stable_sort(placed.begin(), placed.end(), [across](const auto& a, const auto& b) {
                return truncated(across ? a.second.x : a.second.y) < truncated(across ? b.second.x : b.second.y);
            });
            // Each place is the previous place plus the body's size and a gap, truncated. For
            // example, a start of 5.5 with widths 100 and 60 places the first at 5 and the second
            // at trunc(5 + 100 + 20) = 125.
            std::int64_t p = truncated(across ? placed.front().second.x : placed.front().second.y);
            for (auto& [key, e] : placed) {
                if (across) {
                    e.x = static_cast<float>(p);
                    p = truncated(static_cast<double>(p) + e.w + 20);
                } else {
                    e.y = static_cast<float>(p);
                    p = truncated(static_cast<double>(p) + e.h + 50);
                }
            }
            break;
        }
    }
    return placed;
}

void AlignCommand::place(const Key& key, const Entry& entry) const {
    Gizmol* module = findGizmolById(key.first);
    if (!module) return;
    // Without a patchbay or scene no body moves, but the geometry is still stored.
    if (patchbay_)
        if (Scene* scene = patchbay_->getScene()) {
            std::vector<GLObject*> bodies;
            scene->collectObjectsOf(module, bodies);
            for (GLObject* object : bodies) {
                auto* body = dynamic_cast<Body*>(object);
                if (body && body->getPart() == key.second) body->moveTo(GLVector(entry.x, entry.y, 0));
            }
        }
    // Moving a body stores its place with no size: the geometry keeps its own.
    module->setGeometry(Geometry(entry.x, entry.y, entry.geometryW, entry.geometryH),
                        static_cast<std::size_t>(key.second));
}

bool AlignCommand::Do() {
    doPrologue();
    // The new places are computed from entries_ and are not written back to it, so Undo still
    // finds the original places.
    for (const auto& [key, entry] : arrange(entries_, mode_)) place(key, entry);
    refresh();
    return true;
}

bool AlignCommand::Undo() {
    const RestoreModifiedAtEnd restore(*this);
    // Undo applies the recorded places directly, in key order, with no arranging.
    for (const auto& [key, entry] : entries_) place(key, entry);
    refresh();
    return true;
}

}  // namespace sarnox
