// The registry of extra functions that formulas may call (the formula modules compile against it).
#include "platform/FormulaLibrary.h"

#include <cctype>

namespace sarnox {

namespace {
// Accepts a letter or underscore first, then only letters, digits or underscores: "prevX" and
// "_a1" pass, while "1x", "a-b" and "" fail.
bool isIdentifier(const std::string& name) {
    if (name.empty()) return false;
    // The cast to unsigned char matters because passing a negative char value to the ctype
    // functions is undefined behaviour.
    if (!std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_') return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}
}  // namespace

FormulaLibrary& FormulaLibrary::instance() {
    // A function-local static is built on the first call, and C++ makes that initialisation
    // thread-safe.
    static FormulaLibrary library;
    return library;
}

bool FormulaLibrary::defineFunction(const std::string& name, FormulaFunction function, int parameterCount,
                                    int varying) {
    if (!isIdentifier(name) || !function || parameterCount < 0) return false;
    std::lock_guard<std::mutex> guard(mutex_);
    // A redefinition is updated in place, so the name keeps its first position in definitions()
    // and pointers from find() stay valid.
    for (Definition& existing : definitions_) {
        if (existing.name == name) {
            existing.function = function;
            existing.parameterCount = parameterCount;
            existing.varying = varying;
            return true;
        }
    }
    // push_back on a deque never moves existing elements, so pointers handed out earlier by find()
    // survive.
    definitions_.push_back(Definition{name, function, parameterCount, varying});
    return true;
}

const FormulaLibrary::Definition* FormulaLibrary::find(const std::string& name) const {
    std::lock_guard<std::mutex> guard(mutex_);
    for (const Definition& existing : definitions_) {
        if (existing.name == name) return &existing;
    }
    return nullptr;
}

std::vector<FormulaLibrary::Definition> FormulaLibrary::definitions() const {
    std::lock_guard<std::mutex> guard(mutex_);
    // Copies under the lock, so the caller walks the result without holding the mutex.
    return std::vector<Definition>(definitions_.begin(), definitions_.end());
}

void FormulaLibrary::clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    definitions_.clear();
}

double formulaReturnsZero(const double*, int) { return 0.0; }

}  // namespace sarnox
