// A test fixture that runs with TMPDIR and the working directory set to
// folders of the test's own, and puts both back after.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Fixtures.h"

namespace sondeur::test {

class OwnFolders : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        hadTmp_ = old != nullptr;
        if (old) oldTmp_ = old;
        oldCwd_ = std::filesystem::current_path().string();
        setenv("TMPDIR", tmp_.path().c_str(), 1);
        ASSERT_EQ(chdir(work_.path().c_str()), 0);
    }
    void TearDown() override {
        if (hadTmp_)
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    }
    TempDir input_, tmp_, work_;
    bool hadTmp_ = false;
    std::string oldTmp_, oldCwd_;
};

}  // namespace sondeur::test
