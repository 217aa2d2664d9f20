// The XML parser's error handler: writes each error with its position to standard error and ends the parse.
#include "factory/DOMTreeErrorReporter.h"

#include <iostream>

#include <xercesc/sax/SAXParseException.hpp>

#include "factory/XmlText.h"
#include "platform/NumberText.h"

namespace {

using sarnox::formatUnsigned;
using sarnox::printDOMString;

void report(const char* what, const xercesc::SAXParseException& exception) {
    // The numbers in the C locale, whatever locale the stream carries.
    std::cerr << what << " at file \"";
    printDOMString(std::cerr, exception.getSystemId())
        << "\", line " << formatUnsigned(exception.getLineNumber()) << ", column "
        << formatUnsigned(exception.getColumnNumber()) << "\n   Message: ";
    printDOMString(std::cerr, exception.getMessage()) << std::endl;
}

}  // namespace

void DOMTreeErrorReporter::warning(const xercesc::SAXParseException&) {}

void DOMTreeErrorReporter::error(const xercesc::SAXParseException& exception) {
    report("Error", exception);
    throw xercesc::SAXParseException(exception);
}

void DOMTreeErrorReporter::fatalError(const xercesc::SAXParseException& exception) {
    report("Fatal Error", exception);
    throw xercesc::SAXParseException(exception);
}

void DOMTreeErrorReporter::resetErrors() {}
