// A factory for the shell's tests whose one type is always refused.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "factory/CatalogRecord.h"
#include "factory/GizmolFactory.h"
#include "factory/InstantiationException.h"

namespace sarnox::test {

/// A factory whose one type ("test.Refused") is always refused, as a second audio device is.
class RefusingFactory : public GizmolFactory {
public:
    std::vector<CatalogRecord> catalog() override { return {CatalogRecord("test.Refused", "Refused", "Test\tRefused")}; }
    std::unique_ptr<Gizmol> create(const std::string& typeId) override {
        if (typeId == "test.Refused") throw InstantiationException("Only one of these at the same time");
        return nullptr;
    }
    void release() override {}
};

}  // namespace sarnox::test
