// The elements of one parsed XML document held compactly: one array of elements in document order, interned names,
// and the attribute values and texts as UTF-8 in two shared buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

#include "factory/XmlElement.h"

namespace sarnox {

/// A document's elements. The parser's handler builds it (openElement,
/// addAttribute, appendText, closeElement in document order, then finish);
/// afterwards it is only read through its elements. A layout of a thousand
/// voices takes a few megabytes here where a DOM of it took tens. A tree past
/// 4 GiB of values or texts, or 2^32 elements or attributes, ends the build
/// with std::length_error. Not copyable or movable (its elements point at it).
class XmlTree {
public:
    XmlTree();
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;

    /// Starts an element inside the open one (the first becomes the root).
    void openElement(const XMLCh* name);
    /// Adds an attribute to the element opened last, before any child or text of it.
    void addAttribute(const XMLCh* name, const XMLCh* value, size_t valueLength);
    /// Adds characters to the open element's text.
    void appendText(const XMLCh* text, size_t length);
    /// Ends the open element.
    void closeElement();
    /// Ends the build and gives back the spare room of the buffers.
    void finish();

    /// The document element; null while none was opened.
    const XmlElement* root() const { return elements_.empty() ? nullptr : &elements_.front(); }
    /// All elements in document order (each before the ones it holds).
    const std::vector<XmlElement>& elements() const { return elements_; }
    /// The bytes the tree holds on the heap.
    size_t heapBytes() const;

private:
    friend class XmlElement;
    /// A value runs to the next attribute's value (or the end of the values).
    struct Attribute {
        uint32_t name;
        uint32_t valueBegin;
    };

    uint32_t intern(const XMLCh* name);
    void appendUtf8(std::string& buffer, const XMLCh* text, size_t length);

    std::vector<XmlElement> elements_;
    std::vector<Attribute> attributes_;
    std::vector<std::string> names_;       // UTF-8, by interned number
    std::vector<std::basic_string<XMLCh>> keys_;    // the same names as the parser gave them
    std::vector<uint32_t> nameSlots_;      // hash table of interned numbers + 1 (0: free)
    std::string values_;
    std::string texts_;
    std::vector<uint32_t> open_;  // the elements opened and not yet closed
    XMLCh pendingSurrogate_ = 0;  // a high surrogate that ended the last characters
};

}  // namespace sarnox
