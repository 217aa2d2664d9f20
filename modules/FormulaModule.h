// The common part of the formula modules: the formula parameter, compiling it and handing it to the blocks.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/GuiIdleListener.h"
#include "platform/Formula.h"

namespace sarnox {

/// A module computing f(x, y, z), the formula typed into "f(x,y,z)=" (default
/// "x+y+z"), over its sample inputs x, y and z into its one sample output.
///
/// A formula is compiled on the GUI thread: when the parameter changes there
/// (typing, a layout, init()), at once; when it changes during a block, at the
/// next GUI idle. A compiled formula takes the module's name and is handed to
/// the blocks under the engine lock (prepare, commit, retire): a block uses
/// one formula from start to end, and the one it replaces is freed after the
/// lock is released. A formula that does not compile leaves the module silent
/// until one compiles; its error text goes to standard output and, at the
/// next GUI idle (never in the middle of a layout load, one box for the
/// failures since the last idle), to the user under "Gizmol Function Parsing Error!".
class FormulaModule : public Gizmol, public GuiIdleListener {
public:
    enum ParameterId { FormulaParameter = 0 };
    static constexpr int inputCount = 3;
    /// The title of the box reporting a formula that does not compile (translated when shown).
    static constexpr const char* errorTitle = "Gizmol Function Parsing Error!";

    /// Leaves the GuiIdleGenerator and frees the compiled formula.
    /// GUI thread; takes the engine lock.
    ~FormulaModule() override;

    /// Allocates and names the channels, then compiles the formula.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// -1 or 0: compiles the formula, at once outside a block, at the next GUI
    /// idle during one. Processing thread only; does not allocate (the GUI
    /// thread calls it too, and then it compiles).
    void parameterChanged(int id) override;

    /// Compiles a formula that changed during a block and shows the error box
    /// of the failures since the last idle. GUI thread; takes the engine lock.
    void onGuiIdle() override;

    /// Processing stopped: zero the output and the histories.
    /// GUI thread; caller holds the engine lock.
    void clearOutputs() override;

    /// True while a compiled formula is in use. Any thread; lock-free.
    bool isValid() const { return current_.load(std::memory_order_acquire) != nullptr; }

    /// True while a formula changed during a block waits for the GUI idle. Any thread; lock-free.
    bool isCompilePending() const { return compilePending_.load(std::memory_order_acquire); }

    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

protected:
    /// Rows of Compiled::histories.
    enum HistoryRow { HistoryX = 0, HistoryY, HistoryZ, HistoryR, historyRows };
    static constexpr int historyLength = 4;

    /// A compiled formula and the state evaluated with it.
    struct Compiled {
        std::unique_ptr<Formula> formula;
        /// histories[row][k - 1]: the value k samples back of x, y, z and the
        /// result (only the recursive module keeps them).
        double histories[historyRows][historyLength] = {};
    };

    /// Type id, name prefix, 3 sample inputs, 1 output, the formula parameter;
    /// joins the GuiIdleGenerator. GUI thread; takes the engine lock.
    FormulaModule(const char* typeId, const char* namePrefix);

    /// The routines the formula of this module may call beside the library's,
    /// bound to a compiled formula that is not yet in use. GUI thread; takes no lock.
    virtual std::vector<Formula::Binding> bindingsFor(Compiled& compiled) { return {}; }

    /// The formula a block uses from its start to its end, null while none
    /// compiled. Processing thread only; does not allocate.
    Compiled* currentFormula() { return current_.load(std::memory_order_acquire); }

    /// Input k when linked, else null (it reads 0). Processing thread only; does not allocate.
    const float* linkedInput(float** inputs, int k) const {
        return linked_[k].load(std::memory_order_relaxed) ? inputs[k] : nullptr;
    }

    void firstInputLinked(std::uint16_t channelId) override;
    void lastInputUnlinked(std::uint16_t channelId) override;

private:
    /// Compiles the parameter's text, commits it (or silence) and names the
    /// module or records the error. GUI thread; takes the engine lock.
    void compileFormula();

    /// Puts a compiled formula (or null: silence) in use under the engine lock,
    /// carrying the histories over, and frees the one it replaces after the
    /// lock is released. GUI thread; takes the engine lock.
    void commitFormula(std::unique_ptr<Compiled> compiled);

    std::atomic<Compiled*> current_{nullptr};
    std::atomic<bool> compilePending_{false};
    std::atomic<bool> linked_[inputCount] = {};
    double carriedHistories_[historyRows][historyLength] = {};  // kept while no formula is in use
    std::string pendingReport_;  // error text of the last failure not yet shown; GUI thread only
};

}  // namespace sarnox
