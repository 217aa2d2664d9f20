// One element of a parsed XML document: its name, attributes, text and children, read from the document's tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sarnox {

class XmlTree;

/// An element as the parser read it. Names, attribute values and texts are
/// UTF-8; attributes are those written in the document followed by the ones
/// the DTD gave default values; the text is every character below the element
/// in document order, references resolved, with the whitespace a validating
/// parse found between elements left out. Elements live in their XmlTree (and
/// so as long as the XmlDocument holding it) and are only read. Any thread that
/// owns the document.
class XmlElement {
public:
    /// The element's tag name.
    std::string_view name() const;

    /// The value of the attribute of that name, if the element carries it.
    std::optional<std::string_view> attribute(std::string_view name) const;

    /// How many attributes the element carries, and each one's name and value
    /// in order (as written, then the DTD's defaults).
    size_t attributeCount() const;
    std::string_view attributeName(size_t index) const;
    std::string_view attributeValue(size_t index) const;

    /// Every text below the element joined (see the class comment).
    std::string_view text() const;

    /// The first child element; null when the element holds none.
    const XmlElement* firstChild() const;
    /// The next element of the same parent; null after the last one (and for the root).
    const XmlElement* nextSibling() const;
    /// The element holding this one; null for the root.
    const XmlElement* parent() const;

private:
    friend class XmlTree;
    static constexpr uint32_t kNone = UINT32_MAX;

    uint32_t index() const;

    const XmlTree* tree_ = nullptr;
    uint32_t name_ = 0;            // in the tree's interned names
    uint32_t firstAttribute_ = 0;  // the attributes run to the next element's first one
    uint32_t parent_ = kNone;
    uint32_t subtreeEnd_ = 0;  // the index after the last element below this one
    uint32_t textBegin_ = 0;   // this element's text in the tree's text characters
    uint32_t textEnd_ = 0;
};

}  // namespace sarnox
