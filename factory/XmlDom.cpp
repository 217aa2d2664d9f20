// Reading parsed elements: names, attributes, texts and children as the program's UTF-8 strings and numbers.
#include "factory/XmlDom.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "factory/XmlText.h"
#include "factory/XmlValues.h"

namespace sarnox {

std::string elementName(const xercesc::DOMElement& element) { return toStdString(element.getTagName()); }

bool hasAttribute(const xercesc::DOMElement& element, std::string_view name) {
    return element.getAttributeNode(toXmlChars(name).c_str()) != nullptr;
}

std::optional<std::string> attributeValue(const xercesc::DOMElement& element, std::string_view name) {
    const xercesc::DOMAttr* attribute = element.getAttributeNode(toXmlChars(name).c_str());
    if (!attribute) return std::nullopt;
    return toStdString(attribute->getValue());
}

std::string attributeOr(const xercesc::DOMElement& element, std::string_view name, std::string_view fallback) {
    auto value = attributeValue(element, name);
    return value ? std::move(*value) : std::string(fallback);
}

std::optional<double> attributeDouble(const xercesc::DOMElement& element, std::string_view name) {
    const auto value = attributeValue(element, name);
    if (!value) return std::nullopt;
    return parseDouble(*value);
}

std::optional<long long> attributeInteger(const xercesc::DOMElement& element, std::string_view name,
                                          long long minimum, long long maximum) {
    const auto value = attributeValue(element, name);
    if (!value) return std::nullopt;
    return parseInteger(*value, minimum, maximum);
}

std::string elementText(const xercesc::DOMElement& element) { return toStdString(element.getTextContent()); }

std::vector<const xercesc::DOMElement*> childElements(const xercesc::DOMElement& element) {
    std::vector<const xercesc::DOMElement*> children;
    for (const xercesc::DOMNode* node = element.getFirstChild(); node; node = node->getNextSibling()) {
        if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) {
            children.push_back(static_cast<const xercesc::DOMElement*>(node));
        }
    }
    return children;
}

std::vector<const xercesc::DOMElement*> childElements(const xercesc::DOMElement& element, std::string_view name) {
    const XmlChars wanted = toXmlChars(name);
    std::vector<const xercesc::DOMElement*> children;
    for (const xercesc::DOMNode* node = element.getFirstChild(); node; node = node->getNextSibling()) {
        if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE && wanted == node->getNodeName()) {
            children.push_back(static_cast<const xercesc::DOMElement*>(node));
        }
    }
    return children;
}

}  // namespace sarnox
