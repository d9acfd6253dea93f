// What a pack that installed must have put in its target, read from the members as the fuzzed case wrote them.
#pragma once

#include "InstallationCase.h"

#include <map>
#include <string>
#include <vector>

namespace installation_fuzzing {

// One entry the pack places, by its path under the target.
struct PlacedEntry {
    std::string path;  // as the last member that places it spells it
    fixtures::TarMember::Kind kind;
    std::string content;  // a file's bytes (a hard link's: those of the file it names), a link's target
};

struct PackModel {
    // Each entry by its path in upper case: the archives in the order the run takes them, a later
    // member of the same path, case aside, in place of an earlier one.
    std::map<std::string, PlacedEntry> placed;
    // Members that cannot stand in place on Windows, each with the reason: a name Windows cannot hold,
    // a case twin of another member of its archive, a hard link to no earlier file, a name that is the
    // setup's private folder. A pack with any of them can only be refused.
    std::vector<std::string> cannotStand;
    // A member whose place this model does not work out (".." pieces, a top folder spelt in another
    // case, a file where another member needs a folder): what the target holds beyond the model is
    // then not checked.
    bool unmodelled = false;
};

// The model of the case's pack, its archives taken in the order of the names `order`: the order in which
// the setup folder lists them, which is the run's.
PackModel ModelOf(const InstallationCase& installation, const std::vector<std::string>& order);

}  // namespace installation_fuzzing
