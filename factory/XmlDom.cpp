// Reading parsed elements: names, attributes, texts and children as the program's UTF-8 strings and numbers.
#include "factory/XmlDom.h"

#include "factory/XmlValues.h"

namespace sarnox {

std::string elementName(const XmlElement& element) { return std::string(element.name()); }

bool hasAttribute(const XmlElement& element, std::string_view name) { return element.attribute(name).has_value(); }

// Missing attributes give nullopt, while a present but empty one gives an empty string, so callers
// can tell the two apart.
std::optional<std::string> attributeValue(const XmlElement& element, std::string_view name) {
    const auto value = element.attribute(name);
    if (!value) return std::nullopt;
    return std::string(*value);
}

std::string attributeOr(const XmlElement& element, std::string_view name, std::string_view fallback) {
    // The fallback is used only when the attribute is absent; an attribute written as an empty
    // value still returns the empty string.
    return std::string(element.attribute(name).value_or(fallback));
}

std::optional<double> attributeDouble(const XmlElement& element, std::string_view name) {
    const auto value = element.attribute(name);
    if (!value) return std::nullopt;
    return parseDouble(*value);
}

std::optional<long long> attributeInteger(const XmlElement& element, std::string_view name, long long minimum,
                                          long long maximum) {
    const auto value = element.attribute(name);
    if (!value) return std::nullopt;
    // Both bounds are passed to parseInteger unchanged, so the range check is parseInteger's.
    return parseInteger(*value, minimum, maximum);
}

std::string elementText(const XmlElement& element) { return std::string(element.text()); }

// Only direct children are collected, in document order, by following each child's next sibling.
std::vector<const XmlElement*> childElements(const XmlElement& element) {
    std::vector<const XmlElement*> children;
    for (const XmlElement* child = element.firstChild(); child; child = child->nextSibling()) children.push_back(child);
    return children;
}

std::vector<const XmlElement*> childElements(const XmlElement& element, std::string_view name) {
    std::vector<const XmlElement*> children;
    for (const XmlElement* child = element.firstChild(); child; child = child->nextSibling()) {
        if (child->name() == name) children.push_back(child);
    }
    return children;
}

// The search is pre-order depth first and tests the starting element itself first, so the first
// match in document order wins.
const XmlElement* findElement(const XmlElement& element, std::string_view name) {
    // Walked without recursion: a document may nest deeper than the stack would allow.
    const XmlElement* at = &element;
    while (true) {
        if (at->name() == name) return at;
        if (const XmlElement* child = at->firstChild()) {
            at = child;
            continue;
        }
        while (at != &element && !at->nextSibling()) at = at->parent();
        // Being back at the start means its whole subtree has been searched, and the start's own
        // siblings are never visited.
        if (at == &element) return nullptr;
        at = at->nextSibling();
    }
}

}  // namespace sarnox
