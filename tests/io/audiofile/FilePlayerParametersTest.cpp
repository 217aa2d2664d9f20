// Tests of the parameters the file-playing modules share.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Parameter.h"
#include "io/audiofile/FilePlayerParameters.h"

namespace sarnox {
namespace {

TEST(FilePlayerParameters, InterpolationKindsOutsideTheTableReadAsTheSixPointSpline) {
    std::unique_ptr<Parameter> kind = makeFileInterpolationParameter(nullptr, 2);
    EXPECT_EQ(kind->getChoices().size(), 6u);
    EXPECT_TRUE(kind->isLinkable());
    EXPECT_EQ(chosenFileInterpolation(kind.get()), 5);  // first chosen
    // A linked value is stored unclamped, so anything can arrive here.
    const struct {
        float stored;
        int read;
    } cases[] = {{0.0f, 0}, {3.0f, 3}, {5.0f, 5}, {-1.0f, 5}, {6.0f, 5}, {1000.0f, 5}};
    for (const auto& c : cases) {
        kind->setFloat(c.stored);
        EXPECT_EQ(chosenFileInterpolation(kind.get()), c.read) << c.stored;
    }
    EXPECT_EQ(chosenFileInterpolation(nullptr), 5);
}

}  // namespace
}  // namespace sarnox
