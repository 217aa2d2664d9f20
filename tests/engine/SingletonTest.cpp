// Tests of the Singleton base of the program's services.
#include <gtest/gtest.h>

#include "engine/Singleton.h"

namespace sarnox {
namespace {

class Counter : public Singleton<Counter> {
public:
    int value = 0;
};

TEST(SingletonTest, MakesOneInstanceUntilReleased) {
    EXPECT_EQ(Counter::existingInstance(), nullptr);
    Counter::instance().value = 5;
    EXPECT_EQ(&Counter::instance(), Counter::existingInstance());
    EXPECT_EQ(Counter::instance().value, 5);
    Counter::release();
    EXPECT_EQ(Counter::existingInstance(), nullptr);
    EXPECT_EQ(Counter::instance().value, 0);
    Counter::release();
}

}  // namespace
}  // namespace sarnox
