// The helpers every test program relies on: a temporary folder goes with
// all it holds, read-only parts too, and an environment variable comes back
// as it was, set or unset.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/Files.h"

namespace {

namespace fs = std::filesystem;

TEST(TempDir, IsNewAndGoesWithWhatItHolds) {
    fs::path kept;
    {
        const support::TempDir a("support-test"), b("support-test");
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(fs::is_directory(a.path()));
        EXPECT_TRUE(fs::is_empty(a.path()));
        EXPECT_EQ(a.path().filename().string().rfind("support-test-", 0), 0u);
        support::WriteFile(a.path() / "made/deeper/file.txt", "bytes");
        EXPECT_EQ(support::ReadFile(a.path("made/deeper/file.txt")), "bytes");
        kept = a.path();
    }
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_EQ(support::ReadFile(kept / "missing"), "");
}

// Tests make folders read-only to see what the program does there.
TEST(TempDir, GoesWithFoldersMadeReadOnly) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root removes read-only folders anyway";
    fs::path kept;
    {
        const support::TempDir dir("support-test");
        support::WriteFile(dir.path() / "locked/deeper/file.txt", "bytes");
        ::chmod(dir.path("locked/deeper").c_str(), 0500);
        ::chmod(dir.path("locked").c_str(), 0);
        kept = dir.path();
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(ScopedEnv, GivesTheVariableBackAsItWas) {
    const char* const name = "TABRIX_SUPPORT_TEST_VARIABLE";
    ::unsetenv(name);
    {
        const support::ScopedEnv set(name, std::string("inner"));
        EXPECT_STREQ(std::getenv(name), "inner");
    }
    EXPECT_EQ(std::getenv(name), nullptr);
    ::setenv(name, "outer", 1);
    {
        const support::ScopedEnv unset(name, std::nullopt);
        EXPECT_EQ(std::getenv(name), nullptr);
        {
            const support::ScopedEnv kept(name);
            ::setenv(name, "changed", 1);
        }
        EXPECT_EQ(std::getenv(name), nullptr);
    }
    EXPECT_STREQ(std::getenv(name), "outer");
    ::unsetenv(name);
}

}  // namespace
