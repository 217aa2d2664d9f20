// Switches the process to a locale that writes numbers with a decimal comma, for tests of locale independence.
#pragma once

#include <locale>
#include <string>

namespace sarnox::test {

/// For its lifetime, makes a comma-decimal locale (German) the C locale
/// (setlocale LC_ALL) and the C++ global locale, then restores both. When the
/// system has no such locale, it is generated once into the test build folder
/// with localedef. `active()` is false when neither works; a test then skips.
class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool active() const { return active_; }
    /// Why the locale is not active, for the skip message.
    const std::string& reason() const { return reason_; }

private:
    bool active_ = false;
    std::string reason_;
    std::locale previousGlobal_;
    std::string previousCLocale_;
    bool hadLocPath_ = false;
    std::string previousLocPath_;
};

}  // namespace sarnox::test
