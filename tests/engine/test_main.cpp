// Entry of the Wine-side test programs: the engine's own start-up provides the run-wide buffers,
// COM and the libraries, exactly as in the setup program.
#include <gtest/gtest.h>

#include "base/run_state.h"
#include "startup/startup.h"
#include "tests/engine/test_support.h"

namespace {

class EngineEnvironment : public testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(StartUp(), StartUpGoOn); }
    void TearDown() override {
        ShutDown();
        RemoveScratchFolder();
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new EngineEnvironment);
    return RUN_ALL_TESTS();
}
