// Start and end of the XML parser's platform, which every parse needs.
#pragma once

namespace sarnox {

/// The XML parser's process-wide state. The application initialises it at
/// start-up and terminates it at shut-down; calls nest (each initialize needs
/// one terminate). Every document must be gone before the last terminate.
/// GUI thread.
class XmlPlatform {
public:
    /// Initialises the parser's platform. Throws std::runtime_error with the
    /// parser's message when it cannot.
    static void initialize();
    /// Ends one initialize; the last one releases the parser's platform.
    static void terminate();
    /// True between an initialize and its terminate.
    static bool isInitialized();
};

/// Initialises the XML platform for its lifetime (tests, tools).
class XmlPlatformScope {
public:
    XmlPlatformScope() { XmlPlatform::initialize(); }
    ~XmlPlatformScope() { XmlPlatform::terminate(); }
    XmlPlatformScope(const XmlPlatformScope&) = delete;
    XmlPlatformScope& operator=(const XmlPlatformScope&) = delete;
};

}  // namespace sarnox
