// The XML parser's error handler: writes each error with its position to standard error and ends the parse.
#include "factory/DOMTreeErrorReporter.h"

#include <iostream>

#include <xercesc/sax/SAXParseException.hpp>

#include "factory/XmlText.h"

namespace {

void report(const char* what, const xercesc::SAXParseException& exception) {
    std::cerr << what << " at file \"";
    sarnox::printDOMString(std::cerr, exception.getSystemId())
        << "\", line " << exception.getLineNumber() << ", column " << exception.getColumnNumber() << "\n   Message: ";
    sarnox::printDOMString(std::cerr, exception.getMessage()) << std::endl;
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
