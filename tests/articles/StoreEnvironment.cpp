// The file handler, started once for the tests that work on a real catalogue.
#include <gtest/gtest.h>

#include "store/FileHandler.h"

namespace {

class HandlerEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(store::StartFileHandler().ok()); }
    void TearDown() override { store::StopFileHandler(); }
};

[[maybe_unused]] const auto* const kHandler =
    ::testing::AddGlobalTestEnvironment(new HandlerEnvironment);

}  // namespace
