// LayoutReadScope: the depth and module budget one read shares with the group files and voices it reads.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace sarnox {

class XmlDocument;
struct XmlParseOptions;

/// Thrown when a read would build more modules than its budget allows.
class LayoutBudgetExceeded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The limits of one read of outside text: a layout file, a paste, a voice
/// clone or a group file, together with every group file its modules are
/// read from and every voice its polyphony adapters clone. The first scope
/// made starts the read; scopes made while it lasts (the nested readers of
/// group files) join it, so groups nest and modules count across all of them.
///
/// Each file is parsed once per read (parseFileOnce): a group file whose type
/// fills a layout, or another group file, many times over is read and parsed
/// the first time only.
///
/// Groups nest at most kMaxGroupDepth levels deep; each module built counts
/// against the module budget, and the one beyond it throws
/// LayoutBudgetExceeded and marks the read exhausted (so a read that caught
/// it on the way still knows).
///
/// GUI thread only; takes no lock.
class LayoutReadScope {
public:
    static constexpr int kMaxGroupDepth = 256;
    static constexpr std::size_t kDefaultModuleBudget = 20000;

    LayoutReadScope();
    ~LayoutReadScope();
    LayoutReadScope(const LayoutReadScope&) = delete;
    LayoutReadScope& operator=(const LayoutReadScope&) = delete;

    /// True for the scope that started the read.
    bool outermost() const { return outermost_; }

    /// True once a module beyond the budget was asked for.
    static bool exhausted();

    /// One level deeper; false (nothing changes) when that would pass kMaxGroupDepth.
    static bool enterGroup();
    /// Back out of a level entered.
    static void leaveGroup();

    /// Counts one module built; beyond the budget throws LayoutBudgetExceeded.
    static void countModule();

    /// The document of the file at path, parsed with the options. Within one
    /// read a path is parsed once: later requests answer the same document, or
    /// throw the same failure again (XmlParseError and the like). Outside a
    /// read every request parses.
    static std::shared_ptr<const XmlDocument> parseFileOnce(const std::string& path, const XmlParseOptions& options);

    /// TEST ONLY: files parsed through parseFileOnce since the program started.
    static std::size_t filesParsedForTests();

    /// The message of a read refused for its module count.
    static std::string budgetMessage();

    /// Changes the module budget (0 puts the default back). Tests only.
    static void setModuleBudgetForTests(std::size_t budget);

    /// Enters a group level for the lifetime of the object when the depth allows.
    class GroupLevel {
    public:
        GroupLevel() : entered_(enterGroup()) {}
        ~GroupLevel() {
            if (entered_) leaveGroup();
        }
        GroupLevel(const GroupLevel&) = delete;
        GroupLevel& operator=(const GroupLevel&) = delete;
        bool entered() const { return entered_; }

    private:
        bool entered_;
    };

private:
    bool outermost_;
};

}  // namespace sarnox
