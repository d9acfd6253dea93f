// The one place where a test points the host's temporary folder at a folder of its own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// The variable that names the temporary folder: TMPDIR on Linux, TMP on Windows.
std::u16string TemporaryFolderVariable();

// Points the temporary folder at `folder` while the object lives; afterwards it is as it was.
class TemporaryFolderSeam {
public:
    explicit TemporaryFolderSeam(const std::filesystem::path& folder);
    ~TemporaryFolderSeam();
    TemporaryFolderSeam(const TemporaryFolderSeam&) = delete;
    TemporaryFolderSeam& operator=(const TemporaryFolderSeam&) = delete;

private:
    std::optional<std::u16string> previous_;
};

}  // namespace testing_support
