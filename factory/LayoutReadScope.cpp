// LayoutReadScope: one shared record of the read under way on the GUI thread.
#include "factory/LayoutReadScope.h"

#include <exception>
#include <map>

#include "factory/XmlParser.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"

namespace sarnox {
namespace {

/// A file parsed in this read: its document, or what parsing it threw.
struct ParsedFile {
    // Null when parsing threw; failure then holds the exception, so a later request for the path
    // rethrows it instead of parsing again.
    std::shared_ptr<const XmlDocument> document;
    std::exception_ptr failure;
};

// The state of the read under way, which every scope reaches through state(); parses and budget
// carry over from one read to the next, and the other counters are reset when an outermost scope
// starts.
struct ReadState {
    std::map<std::string, ParsedFile> parsed;
    std::size_t parses = 0;
    int scopes = 0;
    int depth = 0;
    std::size_t modules = 0;
    bool exhausted = false;
    std::size_t budget = LayoutReadScope::kDefaultModuleBudget;
};

ReadState& state() {
    static ReadState read;
    return read;
}

}  // namespace

// outermost_ is decided before the count rises, so only a scope made while no other lives starts a
// new read and clears the depth, module count, exhausted flag and parsed files.
LayoutReadScope::LayoutReadScope() : outermost_(state().scopes == 0) {
    ReadState& read = state();
    if (outermost_) {
        read.depth = 0;
        read.modules = 0;
        read.exhausted = false;
        read.parsed.clear();
    }
    ++read.scopes;
}

LayoutReadScope::~LayoutReadScope() {
    ReadState& read = state();
    // The documents live as long as the read that parsed them
    if (--read.scopes == 0) read.parsed.clear();
}

// Inside a read the map is searched first; a path seen before answers its stored document or
// rethrows its stored failure, without parsing again or raising the parse count.
std::shared_ptr<const XmlDocument> LayoutReadScope::parseFileOnce(const std::string& path,
                                                                  const XmlParseOptions& options) {
    ReadState& read = state();
    if (read.scopes > 0) {
        auto found = read.parsed.find(path);
        if (found != read.parsed.end()) {
            if (found->second.failure) std::rethrow_exception(found->second.failure);
            return found->second.document;
        }
    }
    ParsedFile file;
    ++read.parses;
    try {
        file.document = std::make_shared<const XmlDocument>(parseXmlFile(path, options));
    } catch (...) {
        file.failure = std::current_exception();
    }
    // The result, document or failure, is kept only inside a read; outside one every call parses
    // afresh.
    if (read.scopes > 0) read.parsed[path] = file;
    if (file.failure) std::rethrow_exception(file.failure);
    return file.document;
}

// Counts real parses only; answers served from the map are not counted.
std::size_t LayoutReadScope::filesParsedForTests() { return state().parses; }

bool LayoutReadScope::exhausted() { return state().exhausted; }

bool LayoutReadScope::enterGroup() {
    ReadState& read = state();
    if (read.depth >= kMaxGroupDepth) return false;
    ++read.depth;
    return true;
}

void LayoutReadScope::leaveGroup() {
    ReadState& read = state();
    if (read.depth > 0) --read.depth;
}

void LayoutReadScope::countModule() {
    ReadState& read = state();
    if (read.scopes == 0) return;  // nothing read from outside text
    // The count rises before the test, so with a budget of 20000 the 20000th module passes and the
    // 20001st throws; exhausted then stays set until the next outermost scope starts.
    if (++read.modules > read.budget) {
        read.exhausted = true;
        throw LayoutBudgetExceeded(budgetMessage());
    }
}

std::string LayoutReadScope::budgetMessage() {
    return tr("The layout would hold more than ") + formatUnsigned(state().budget) +
           tr(" modules, counting those of the group files and voices inside it; it is not read.");
}

void LayoutReadScope::setModuleBudgetForTests(std::size_t budget) {
    // Zero maps back to the default, so a budget of no modules cannot be set this way.
    state().budget = budget == 0 ? kDefaultModuleBudget : budget;
}

}  // namespace sarnox
