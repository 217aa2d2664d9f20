// The XML parser's error handler: writes each error with its position to standard error and ends the parse.
#pragma once

#include <xercesc/sax/ErrorHandler.hpp>

/// Handles the parser's warnings, errors and fatal errors. An error or fatal
/// error writes two lines to standard error —
///     Error at file "layout.gizmol", line 12, column 4
///        Message: expected end of tag 'Gizmol'
/// ("Fatal Error at file" for a fatal one) — and throws a copy of the parser's
/// exception, which ends the parse. Warnings are neither written nor thrown.
/// Holds no data; GUI thread.
class DOMTreeErrorReporter : public xercesc::ErrorHandler {
public:
    ~DOMTreeErrorReporter() override = default;

    void warning(const xercesc::SAXParseException& exception) override;
    [[noreturn]] void error(const xercesc::SAXParseException& exception) override;
    [[noreturn]] void fatalError(const xercesc::SAXParseException& exception) override;
    void resetErrors() override;
};
