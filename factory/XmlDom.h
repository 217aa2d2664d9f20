// Reading parsed elements: names, attributes, texts and children as the program's UTF-8 strings and numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "factory/XmlElement.h"

namespace sarnox {

/// The element's tag name.
std::string elementName(const XmlElement& element);

/// True when the element carries the attribute (even with an empty value).
bool hasAttribute(const XmlElement& element, std::string_view name);

/// The attribute's value; empty when the element does not carry it.
std::optional<std::string> attributeValue(const XmlElement& element, std::string_view name);

/// The attribute's value, or the fallback when the element does not carry it.
std::string attributeOr(const XmlElement& element, std::string_view name, std::string_view fallback = {});

/// The attribute read as a float (C locale, see parseDouble); empty when it is
/// missing or does not read as a number.
std::optional<double> attributeDouble(const XmlElement& element, std::string_view name);

/// The attribute read as a decimal integer within [minimum, maximum]; empty
/// when it is missing, not a number or out of range.
std::optional<long long> attributeInteger(const XmlElement& element, std::string_view name, long long minimum,
                                          long long maximum);

/// The element's text content: every text below it joined, with references
/// resolved; empty for an element without text ("<CustomData name="a"></CustomData>").
std::string elementText(const XmlElement& element);

/// The element's child elements in document order (text, comments and the
/// like are passed over).
std::vector<const XmlElement*> childElements(const XmlElement& element);

/// The child elements of one name, in document order.
std::vector<const XmlElement*> childElements(const XmlElement& element, std::string_view name);

/// The element itself or the first element below it, in document order, of
/// that name; null when there is none.
const XmlElement* findElement(const XmlElement& element, std::string_view name);

}  // namespace sarnox
