// A folder by the weight file's name used to throw out of the reader and
// end the program; it is refused like a file that cannot be opened, with
// the reason, and the network keeps its weights.
#include <filesystem>

#include "neural_fixture.h"

namespace dvx::test {
namespace {

TEST_F(NeuralTest, AFolderWhereTheWeightFileShouldBeIsRefused) {
    Node* b = makeNet({.method = 0, .inputs = 2, .outputs = 1, .hidden = 1, .neurons = 3});
    std::filesystem::create_directories(path("w.net"));
    setBlockName(b, "w.net");
    const std::vector<float> keep = weights(b, 0);
    EXPECT_FALSE(transferWeights(b, false));
    EXPECT_EQ(hostLog().lastMessage(), "Can't open file w.net: Is a directory");
    EXPECT_EQ(weights(b, 0), keep);
    EXPECT_FALSE(transferWeights(b, true)) << "nor is it written over";
    EXPECT_TRUE(std::filesystem::is_directory(path("w.net")));
}

}  // namespace
}  // namespace dvx::test
