// Renaming named objects and the registry of rename listeners.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/NameChangeListener.h"
#include "engine/NameChangeRegistry.h"
#include "engine/NamedObject.h"

namespace sarnox {
namespace {

// One recorded notification. The equality compares all three fields, so whole logs can be compared
// with EXPECT_EQ.
struct Rename {
    NamedObject* object;
    std::string oldName;
    std::string newName;
    bool operator==(const Rename& other) const {
        return object == other.object && oldName == other.oldName && newName == other.newName;
    }
};

// With `removeSelf` set, the listener takes itself out of the registry while it is being notified.
struct RecordingListener : NameChangeListener {
    std::vector<Rename> heard;
    bool removeSelf = false;
    void nameChanged(NamedObject* object, const std::string& oldName, const std::string& newName) override {
        heard.push_back(Rename{object, oldName, newName});
        if (removeSelf) NameChangeRegistry::instance().removeListener(this);
    }
};

class NamedObjectTest : public ::testing::Test {
protected:
    // Drops the singleton so registrations do not carry into the next test.
    void TearDown() override { NameChangeRegistry::release(); }
};

TEST_F(NamedObjectTest, RenameTellsEachListenerOnceAndSameNameTellsNobody) {
    RecordingListener first, second;
    NameChangeRegistry::instance().addListener(&first);
    NameChangeRegistry::instance().addListener(&second);
    NameChangeRegistry::instance().addListener(nullptr);  // ignored
    EXPECT_EQ(NameChangeRegistry::instance().size(), 2u);

    NamedObject object("Osc");
    // Setting the same name notifies nobody.
    object.setName("Osc");
    EXPECT_TRUE(first.heard.empty());

    object.setName("Lead");
    EXPECT_EQ(object.getName(), "Lead");
    // Listeners get the object and both names, old first.
    const std::vector<Rename> expected{{&object, "Osc", "Lead"}};
    EXPECT_EQ(first.heard, expected);
    EXPECT_EQ(second.heard, expected);
}

TEST_F(NamedObjectTest, ListenerRemovedDuringARenameLeavesAnEmptyEntryDroppedLater) {
    RecordingListener leaving, staying;
    leaving.removeSelf = true;
    NameChangeRegistry& registry = NameChangeRegistry::instance();
    registry.addListener(&leaving);
    registry.addListener(&staying);

    NamedObject object;
    object.setName("A");
    EXPECT_EQ(leaving.heard.size(), 1u);
    // `staying` sits right after the entry that was emptied.
    EXPECT_EQ(staying.heard.size(), 1u) << "the listener behind the emptied entry is still called";
    // Removal during the walk leaves an empty entry, so the count stays 2.
    EXPECT_EQ(registry.size(), 2u) << "emptied, not erased, during the walk";

    object.setName("B");
    // The empty entry is dropped on the next walk, leaving 1.
    EXPECT_EQ(registry.size(), 1u) << "the next rename drops the empty entry";
    EXPECT_EQ(leaving.heard.size(), 1u);
    EXPECT_EQ(staying.heard.size(), 2u);
}

TEST_F(NamedObjectTest, RemoveListenerRemovesTheFirstEqualEntryAndClearForgetsAll) {
    RecordingListener listener;
    NameChangeRegistry& registry = NameChangeRegistry::instance();
    registry.addListener(&listener);
    // The same listener is now held twice.
    registry.addListener(&listener);  // no duplicate check
    // Removes one of the two entries, so a rename notifies the listener once, not twice.
    registry.removeListener(&listener);
    EXPECT_EQ(registry.size(), 1u);

    NamedObject object;
    object.setName("X");
    EXPECT_EQ(listener.heard.size(), 1u);

    // Drops every entry, so the next rename reaches nobody.
    registry.clear();
    object.setName("Y");
    EXPECT_EQ(listener.heard.size(), 1u);
}

}  // namespace
}  // namespace sarnox
