// Symbolic links for the tests' fixtures, where the host can make them.
#pragma once

#include <filesystem>
#include <stdexcept>

namespace testing_support {

// What a fixture throws where no symbolic link can be made; a test that needs links skips then.
class NoLinksHere : public std::runtime_error {
public:
    NoLinksHere() : std::runtime_error("this host makes no symbolic links (Wine 8 does not)") {}
};

// Whether this host makes symbolic links: Linux does, Windows does, Wine 8 does not.
bool LinksAvailable();

// A link at `link` to the file or to the folder `target`; throws NoLinksHere where none can be made.
void MakeLink(const std::filesystem::path& target, const std::filesystem::path& link);
void MakeFolderLink(const std::filesystem::path& target, const std::filesystem::path& link);

}  // namespace testing_support

// At the top of a test that needs symbolic links: skips it, saying why, where there are none.
#define TAMBORELS_NEEDS_LINKS()                                                                    \
    if (!testing_support::LinksAvailable()) GTEST_SKIP() << testing_support::NoLinksHere().what()
