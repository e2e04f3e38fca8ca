#pragma once
// A new empty folder for the running test, of its own among every test program and every copy
// of the suite running at once (mkdtemp under $TMPDIR, named after the test or `name`);
// removed with the object unless `keep` is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace rv::test {

class TestTempDir {
public:
    explicit TestTempDir(std::string name = {}) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        if (name.empty())
            name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "roadvane";
        for (char& c : name)
            if (c == '/') c = '_';  // parameterised tests
        std::string tmpl = (std::filesystem::temp_directory_path() / ("rv-" + name + "-XXXXXX")).string();
        if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
        EXPECT_FALSE(path_.empty()) << "no temporary folder could be made under "
                                    << std::filesystem::temp_directory_path();
    }
    ~TestTempDir() {
        std::error_code ec;
        if (!keep && !path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TestTempDir(const TestTempDir&) = delete;
    TestTempDir& operator=(const TestTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

    bool keep = false;  ///< leave the folder (pictures of a failure to look at)

private:
    std::filesystem::path path_;
};

}  // namespace rv::test
