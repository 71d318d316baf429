// Test entry for module and runtime tests: every call runs in strict mode, so a module that
// leaves host memory behind on its normal path fails the test that called it.
#include <gtest/gtest.h>

#include "module.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    pak::setStrictMode(true);
    return RUN_ALL_TESTS();
}
