// One element of a parsed XML document: its name, attributes, text and children, read from the document's tree.
#include "factory/XmlElement.h"

#include "factory/XmlTree.h"

namespace sarnox {

// Finds the element's position by pointer difference from the start of the tree's element array,
// so it only holds for elements stored in that array.
uint32_t XmlElement::index() const { return static_cast<uint32_t>(this - tree_->elements_.data()); }

std::string_view XmlElement::name() const { return tree_->names_[name_]; }

// Attribute records are stored flat in element order, so this element's run ends where the next
// element's run starts, and the last element's run ends at the end of the records. Example:
// firstAttribute_ 5 and the next element's 8 give 3 attributes.
size_t XmlElement::attributeCount() const {
    const uint32_t next = index() + 1;
    const size_t end = next < tree_->elements_.size() ? tree_->elements_[next].firstAttribute_ : tree_->attributes_.size();
    return end - firstAttribute_;
}

std::string_view XmlElement::attributeName(size_t index) const {
    return tree_->names_[tree_->attributes_[firstAttribute_ + index].name];
}

std::string_view XmlElement::attributeValue(size_t index) const {
    const size_t at = firstAttribute_ + index;
    const size_t begin = tree_->attributes_[at].valueBegin;
    // Value characters are packed one after another in values_, so each value ends where the next
    // record's value begins, and the very last one ends at the end of values_.
    const size_t end = at + 1 < tree_->attributes_.size() ? tree_->attributes_[at + 1].valueBegin : tree_->values_.size();
    return std::string_view(tree_->values_).substr(begin, end - begin);
}

std::optional<std::string_view> XmlElement::attribute(std::string_view name) const {
    // Asked for several times per element while a layout is read: one pass over the element's records.
    const size_t count = attributeCount();
    const auto* records = tree_->attributes_.data() + firstAttribute_;
    for (size_t i = 0; i < count; ++i) {
        if (std::string_view(tree_->names_[records[i].name]) == name) return attributeValue(i);
    }
    return std::nullopt;
}

std::string_view XmlElement::text() const {
    return std::string_view(tree_->texts_).substr(textBegin_, textEnd_ - textBegin_);
}

// Elements are stored in document order, so a first child can only sit right after this element,
// and only if that index is still inside this subtree.
const XmlElement* XmlElement::firstChild() const {
    const uint32_t next = index() + 1;
    return next < subtreeEnd_ ? &tree_->elements_[next] : nullptr;
}

// A next sibling starts right after this element's subtree; reaching the parent's subtreeEnd_
// means there is none. Example: parent 0 ends at 5, child 1 ends at 3, so the sibling is element
// 3, and element 3, ending at 5, has none.
const XmlElement* XmlElement::nextSibling() const {
    if (parent_ == kNone || subtreeEnd_ >= tree_->elements_[parent_].subtreeEnd_) return nullptr;
    return &tree_->elements_[subtreeEnd_];
}

const XmlElement* XmlElement::parent() const { return parent_ == kNone ? nullptr : &tree_->elements_[parent_]; }

}  // namespace sarnox
