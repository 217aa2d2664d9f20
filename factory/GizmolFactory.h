// GizmolFactory: the interface of every factory that offers module types and makes their modules.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "factory/CatalogRecord.h"

namespace sarnox {

class Gizmol;

/// A source of module types: the built-in modules, plug-ins, devices, the
/// groups library. The Factory owns its factories, asks them for their records
/// and hands each type id to the factory whose record offers it.
///
/// Every operation runs on the GUI thread.
class GizmolFactory {
public:
    /// Factories are destroyed through this base by the Factory.
    virtual ~GizmolFactory();

    /// The factory's current records, one per creatable type.
    virtual std::vector<CatalogRecord> catalog() = 0;

    /// A new module of one of the factory's types, or null when the factory
    /// does not make that id. Throws InstantiationException (with the message
    /// for the user) when the module may not be made now.
    virtual std::unique_ptr<Gizmol> create(const std::string& typeId) = 0;

    /// Re-reads the factory's outside source (plug-in folders, groups folder).
    /// The default does nothing.
    virtual void rescan();

    /// Frees the factory's tables; called once, just before the factory is destroyed.
    virtual void release() = 0;

    /// Rebuilds the records after a settings change (plug-in sort options).
    /// The default does nothing.
    virtual void rebuildCatalog();

protected:
    GizmolFactory() = default;
    GizmolFactory(const GizmolFactory&) = delete;
    GizmolFactory& operator=(const GizmolFactory&) = delete;
};

}  // namespace sarnox
