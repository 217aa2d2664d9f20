// The elements of one parsed XML document held compactly: one array of elements in document order, interned names,
// and the attribute values and texts as UTF-8 in two shared buffers.
#include "factory/XmlTree.h"

#include <limits>
#include <stdexcept>

#include "factory/XmlText.h"

namespace sarnox {
namespace {

// One below the uint32_t maximum, so an interned number plus one (as stored in nameSlots_) still
// fits in 32 bits.
constexpr size_t kMaxIndex = std::numeric_limits<uint32_t>::max() - 1;

// Callers pass the size before adding, so the next index (equal to size) is at most kMaxIndex. For
// a buffer, the size after appending is checked, so every offset fits uint32_t.
void checkIndex(size_t size) {
    if (size > kMaxIndex) throw std::length_error("XML document too large");
}

// One pass both hashes and measures: each code unit is XORed in and multiplied, and the walk to
// the terminating zero yields the length.
uint32_t hashName(const XMLCh* name, size_t& length) {
    uint32_t hash = 2166136261u;
    const XMLCh* p = name;
    for (; *p; ++p) hash = (hash ^ static_cast<uint32_t>(*p)) * 16777619u;
    length = static_cast<size_t>(p - name);
    return hash;
}

}  // namespace

// The slot count starts at 64 and only ever doubles, so it stays a power of two and `hash & mask`
// always picks a valid slot.
XmlTree::XmlTree() : nameSlots_(64, 0) {}

uint32_t XmlTree::intern(const XMLCh* name) {
    size_t length = 0;
    const uint32_t hash = hashName(name, length);
    const size_t mask = nameSlots_.size() - 1;
    size_t slot = hash & mask;
    // Linear probing: a zero slot ends the search. The table is at most half full, so a free slot
    // always exists and the loop ends.
    while (nameSlots_[slot] != 0) {
        const uint32_t id = nameSlots_[slot] - 1;
        // Comparing with keys_, the parser's own form, avoids a UTF-8 conversion on every hit; the
        // length test rejects most mismatches cheaply.
        if (keys_[id].size() == length && keys_[id].compare(0, length, name, length) == 0) return id;
        slot = (slot + 1) & mask;
    }
    checkIndex(names_.size());
    const auto id = static_cast<uint32_t>(names_.size());
    keys_.emplace_back(name, length);
    // names_ and keys_ grow together, so the interned number indexes both.
    names_.push_back(toStdString(name));
    // Plus one because 0 marks a free slot.
    nameSlots_[slot] = id + 1;
    // Keep the table at most half full.
    if (names_.size() * 2 > nameSlots_.size()) {
        // Example: the 33rd name makes 66 > 64, so all entries are placed again by their hashes in
        // 128 slots.
        std::vector<uint32_t> slots(nameSlots_.size() * 2, 0);
        const size_t newMask = slots.size() - 1;
        for (uint32_t entry : nameSlots_) {
            if (entry == 0) continue;
            size_t ignored = 0;
            size_t at = hashName(keys_[entry - 1].c_str(), ignored) & newMask;
            while (slots[at] != 0) at = (at + 1) & newMask;
            slots[at] = entry;
        }
        nameSlots_.swap(slots);
    }
    return id;
}

void XmlTree::appendUtf8(std::string& buffer, const XMLCh* text, size_t length) {
    appendStdString(buffer, text, length);
    checkIndex(buffer.size());
}

void XmlTree::openElement(const XMLCh* name) {
    // No low half can follow across an element boundary, so a held high surrogate is written on
    // its own before the new element starts.
    if (pendingSurrogate_ != 0) appendText(nullptr, 0);
    checkIndex(elements_.size());
    checkIndex(attributes_.size());
    XmlElement element;
    element.tree_ = this;
    element.name_ = intern(name);
    // addAttribute appends right after openElement, so this element's attributes begin at this
    // index.
    element.firstAttribute_ = static_cast<uint32_t>(attributes_.size());
    // The innermost open element is the parent; the first element gets kNone and is the root.
    element.parent_ = open_.empty() ? XmlElement::kNone : open_.back();
    // textEnd_ is set only at closeElement, so the range also covers text appended while children
    // were open.
    element.textBegin_ = static_cast<uint32_t>(texts_.size());
    open_.push_back(static_cast<uint32_t>(elements_.size()));
    elements_.push_back(element);
}

void XmlTree::addAttribute(const XMLCh* name, const XMLCh* value, size_t valueLength) {
    checkIndex(attributes_.size());
    const uint32_t id = intern(name);
    const auto begin = static_cast<uint32_t>(values_.size());
    // A value's end is the next attribute's begin, so values are stored back to back with no
    // separator.
    appendUtf8(values_, value, valueLength);
    attributes_.push_back(Attribute{id, begin});
}

void XmlTree::appendText(const XMLCh* text, size_t length) {
    // A surrogate pair split between two pieces of characters still makes one character.
    if (pendingSurrogate_ != 0) {
        const XMLCh pair[2] = {pendingSurrogate_, length > 0 ? text[0] : XMLCh(0)};
        pendingSurrogate_ = 0;
        // Only a unit from 0xDC00 to 0xDFFF completes the pair. Otherwise the held unit is written
        // alone, and the text's first unit stays for the normal path below.
        const bool paired = length > 0 && pair[1] >= 0xDC00 && pair[1] <= 0xDFFF;
        appendUtf8(texts_, pair, paired ? 2 : 1);
        if (paired) {
            ++text;
            --length;
        }
    }
    // Example: pieces "a" + 0xD83D and then 0xDE00 + "b": the first writes "a" and holds 0xD83D;
    // the second writes the pair, then "b".
    if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) {
        pendingSurrogate_ = text[length - 1];
        --length;
    }
    if (length > 0) appendUtf8(texts_, text, length);
}

void XmlTree::closeElement() {
    if (pendingSurrogate_ != 0) appendText(nullptr, 0);
    if (open_.empty()) throw std::logic_error("XmlTree::closeElement without an open element");
    XmlElement& element = elements_[open_.back()];
    open_.pop_back();
    // Every descendant was pushed after this element, so indices from it up to subtreeEnd_
    // exclusive are its subtree.
    element.subtreeEnd_ = static_cast<uint32_t>(elements_.size());
    element.textEnd_ = static_cast<uint32_t>(texts_.size());
}

void XmlTree::finish() {
    if (pendingSurrogate_ != 0) appendText(nullptr, 0);
    elements_.shrink_to_fit();
    attributes_.shrink_to_fit();
    values_.shrink_to_fit();
    texts_.shrink_to_fit();
    // Swapping with an empty vector frees open_'s storage, which shrink_to_fit is not bound to do.
    std::vector<uint32_t>().swap(open_);
}

size_t XmlTree::heapBytes() const {
    size_t bytes = elements_.capacity() * sizeof(XmlElement) + attributes_.capacity() * sizeof(Attribute) +
                   values_.capacity() + texts_.capacity() + nameSlots_.capacity() * sizeof(uint32_t) +
                   open_.capacity() * sizeof(uint32_t) + names_.capacity() * sizeof(std::string) +
                   keys_.capacity() * sizeof(std::basic_string<XMLCh>);
    // One more byte per string for its terminating null.
    for (const std::string& name : names_) bytes += name.capacity() + 1;
    for (const auto& key : keys_) bytes += (key.capacity() + 1) * sizeof(XMLCh);
    return bytes;
}

}  // namespace sarnox
