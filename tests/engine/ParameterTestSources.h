// Tiny parameter sources for the parameter, link and pool tests.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Parameter.h"
#include "engine/ParameterSource.h"

namespace sarnox::test {

/// A parameter source with a fixed id text that records every call of its
/// change hook, optionally into a log shared with other sources.
class TestSource : public ParameterSource {
public:
    struct Change {
        const TestSource* source;
        int id;
        bool operator==(const Change& other) const { return source == other.source && id == other.id; }
    };

    explicit TestSource(std::string id, std::vector<Change>* sharedLog = nullptr)
        : id_(std::move(id)), log_(sharedLog ? sharedLog : &ownLog_) {
        setName(id_);
    }

    const std::string& getId() const override { return id_; }
    void setUniqueId(std::string id) { id_ = std::move(id); }

    void parameterChanged(int id) override { log_->push_back(Change{this, id}); }

    /// A linear real parameter over min..max with precision 3.
    Parameter* addReal(int id, const std::string& name, float value, float min = 0.0f, float max = 1.0f,
                       ParameterCurve curve = ParameterCurve::Linear, bool linkable = true) {
        return addParameter(std::make_unique<Parameter>(this, id, name, value, ParameterWidget::Slider, linkable,
                                                        std::string(), 3, min, max, 0.01f, curve));
    }
    Parameter* addText(int id, const std::string& name, const std::string& text, bool linkable = false) {
        return addParameter(std::make_unique<Parameter>(this, id, name, text, ParameterWidget::TextBox, linkable,
                                                        std::string(), ParameterCurve::Linear));
    }
    Parameter* addBoolean(int id, const std::string& name, bool value, bool linkable = true) {
        return addParameter(std::make_unique<Parameter>(this, id, name, value, ParameterWidget::Checkbox, linkable,
                                                        ParameterCurve::Linear));
    }
    Parameter* add(std::unique_ptr<Parameter> parameter) { return addParameter(std::move(parameter)); }
    std::unique_ptr<Parameter> take(int id) { return takeParameter(id); }

    const std::vector<Change>& changes() const { return *log_; }

private:
    std::string id_;
    std::vector<Change> ownLog_;
    std::vector<Change>* log_;
};

/// A parameter's real value (NaN when it is not readable).
inline float valueOf(const Parameter& parameter) {
    float value = 0.0f;
    return parameter.getFloat(value) ? value : __builtin_nanf("");
}

/// A parameter's value text.
inline std::string textOf(const Parameter& parameter) {
    std::string text;
    parameter.getString(text);
    return text;
}

}  // namespace sarnox::test
