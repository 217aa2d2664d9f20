// BasicGizmolsFactory: the factory of the built-in module types, named "<prefix>_<n>" per type.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "factory/BuiltinModuleTable.h"
#include "factory/GizmolFactory.h"

namespace sarnox {

/// Offers the rows of the built-in module table that have a module class,
/// in table order, and makes their modules.
///
/// Each new module is named from its name prefix, "_" and a counter kept per
/// type id: the first module of a type made in a run is "<prefix>_0", the next
/// "<prefix>_1", and so on. The counters run for the whole life of the
/// factory (opening or closing a layout does not reset them; loading one
/// advances them, because the reader creates every module here before giving
/// it its stored name). The table never changes while the program runs.
///
/// GUI thread only.
class BasicGizmolsFactory : public GizmolFactory {
public:
    /// The factory of builtinModuleTable().
    BasicGizmolsFactory();

    /// A factory of other rows (tests use tables of fixture modules).
    explicit BasicGizmolsFactory(std::vector<BuiltinModuleRow> rows);

    ~BasicGizmolsFactory() override;

    /// One record per row with a constructor, in table order: display path =
    /// the row's folders then its display name; isGroup false.
    std::vector<CatalogRecord> catalog() override;

    /// Advances the counter of typeId (every id asked for, known or not), then
    /// makes the module of the row whose id equals typeId exactly and names it
    /// "<prefix>_<n>" with the counter's previous value n. Null for an id no row
    /// with a constructor carries. The module keeps the unique id its
    /// constructor gave it and is not initialised.
    std::unique_ptr<Gizmol> create(const std::string& typeId) override;

    /// Empties the name counters.
    void release() override;

    /// The count of typeId so far (0 when none was asked for).
    std::uint64_t counterOf(const std::string& typeId) const;

private:
    std::vector<BuiltinModuleRow> rows_;
    std::map<std::string, const BuiltinModuleRow*> rowsById_;
    std::map<std::string, std::uint64_t> nameCounters_;
};

}  // namespace sarnox
