// Fixture modules and factories for the factory tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Gizmol.h"
#include "factory/CatalogRecord.h"
#include "factory/FactoryListener.h"
#include "factory/GizmolFactory.h"
#include "factory/InstantiationException.h"
#include "support/ProbeGizmol.h"

namespace sarnox::test {

/// A probe module with a chosen type id and name prefix.
class TypedProbe : public ProbeGizmol {
public:
    TypedProbe(const std::string& typeId, const std::string& prefix) : ProbeGizmol(sampleCounts(1, 1)) {
        setType(typeId);
        namePrefix_ = prefix;
    }
};

/// A factory of TypedProbe modules (named after the factory) over a list of
/// records the test edits. create() makes a module for any id, except that it
/// answers null for ids in returnsNull and throws for ids in refuses.
class ScriptedFactory : public GizmolFactory {
public:
    explicit ScriptedFactory(std::string name, std::vector<std::string>* log = nullptr)
        : name_(std::move(name)), log_(log) {}
    ~ScriptedFactory() override {
        if (log_) log_->push_back("destroy " + name_);
    }

    std::vector<CatalogRecord> catalog() override { return records; }

    std::unique_ptr<Gizmol> create(const std::string& typeId) override {
        ++createCalls;
        for (const std::string& id : refuses) {
            if (id == typeId) throw InstantiationException("Refused " + typeId);
        }
        for (const std::string& id : returnsNull) {
            if (id == typeId) return nullptr;
        }
        if (makeModule) return makeModule(typeId);
        return std::make_unique<TypedProbe>(typeId, name_);
    }

    void rescan() override {
        if (log_) log_->push_back("rescan " + name_);
        if (!afterRefresh.empty()) records = afterRefresh;
    }
    void rebuildCatalog() override {
        if (log_) log_->push_back("rebuild " + name_);
        if (!afterRefresh.empty()) records = afterRefresh;
    }
    void release() override {
        if (log_) log_->push_back("release " + name_);
    }

    std::vector<CatalogRecord> records;
    std::vector<CatalogRecord> afterRefresh;  // taken by rescan and rebuildCatalog when not empty
    std::vector<std::string> returnsNull;
    std::vector<std::string> refuses;
    std::function<std::unique_ptr<Gizmol>(const std::string&)> makeModule;
    int createCalls = 0;

private:
    std::string name_;
    std::vector<std::string>* log_;
};

/// Records every notification as "+<typeId>|<displayPath>" or "-<typeId>|<displayPath>".
class RecordingListener : public FactoryListener {
public:
    void entriesAdded(const std::vector<CatalogRecord>& records) override { note('+', records); }
    void entriesRemoved(const std::vector<CatalogRecord>& records) override { note('-', records); }

    std::vector<std::string> events;
    std::vector<std::size_t> recordsPerCall;

private:
    void note(char sign, const std::vector<CatalogRecord>& records) {
        recordsPerCall.push_back(records.size());
        for (const CatalogRecord& record : records) events.push_back(sign + record.typeId + "|" + record.displayPath);
    }
};

}  // namespace sarnox::test
