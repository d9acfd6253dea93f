// ModelOf: each member placed by its path under the content folder, later ones over earlier ones, and the members no installation can hold.
#include "PackModel.h"

#include "NamePieces.h"

#include <algorithm>
#include <set>

namespace installation_fuzzing {

namespace {

using Kind = fixtures::TarMember::Kind;

// The names of a member's path as tar takes them: "." and empty ones stand for no folder.
std::vector<std::string> NamesOf(const std::string& path)
{
    std::vector<std::string> names;
    for (std::string& piece : Pieces(path)) {
        if (!piece.empty() && piece != ".") names.push_back(std::move(piece));
    }
    return names;
}

std::string Joined(const std::vector<std::string>& names, std::size_t from = 0)
{
    std::string path;
    for (std::size_t i = from; i < names.size(); ++i) path += (path.empty() ? "" : "/") + names[i];
    return path;
}

// Why Windows cannot hold a file or folder by the name `name`, or "": a device's name, with an
// extension or without, a name that ends in a dot or a blank, a character no name may have.
std::string WhyNoWindowsName(const std::string& name)
{
    if (name == "..") return {};
    if (name.back() == '.' || name.back() == ' ') return "ends in a dot or a blank";
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"|?*\\").find(c) != std::string_view::npos) {
            return "holds a character no Windows name may have";
        }
    }
    if (Folded(name) == "CONIN$" || Folded(name) == "CONOUT$") return "is a device's name";
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static const std::set<std::string> devices{
        "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
        "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", "COM\xc2\xb9", "COM\xc2\xb2",
        "COM\xc2\xb3", "LPT\xc2\xb9", "LPT\xc2\xb2", "LPT\xc2\xb3"};
    return devices.contains(Folded(stem)) ? "is a device's name" : "";
}

// One archive's members, as tar leaves them in its folder: what each path holds when the next member comes.
class ArchiveModel {
public:
    ArchiveModel(const Archive& archive, const std::vector<std::string>& content, PackModel& pack)
        : archive_(archive), content_(content), pack_(pack)
    {
    }

    void Add(const fixtures::TarMember& member)
    {
        const std::vector<std::string> names = NamesOf(member.name);
        for (const std::string& name : names) {
            if (std::string why = WhyNoWindowsName(name); !why.empty()) CannotStand(member, "\"" + name + "\" " + why);
        }
        if (names.empty() || std::find(names.begin(), names.end(), "..") != names.end()) {
            pack_.unmodelled = true;
            return;
        }
        const std::string path = Joined(names);
        if (const auto twin = spelt_.find(Folded(path)); twin != spelt_.end() && twin->second != path) {
            CannotStand(member, "a case twin of " + twin->second);
        }
        spelt_[Folded(path)] = path;

        PlacedEntry entry{{}, member.kind, member.content};
        if (member.kind == Kind::HardLink) {
            const auto linked = files_.find(Joined(NamesOf(member.content)));
            if (linked == files_.end()) {
                CannotStand(member, "a hard link to no earlier file of its archive");
                return;
            }
            entry.kind = Kind::File;
            entry.content = linked->second;
        }
        if (entry.kind == Kind::File) {
            files_[path] = entry.content;
        } else {
            files_.erase(path);
        }
        Place(names, std::move(entry));
    }

private:
    void CannotStand(const fixtures::TarMember& member, const std::string& why)
    {
        pack_.cannotStand.push_back(archive_.name + ": " + member.name + ": " + why);
    }

    // The entry at `names` in the target, when it lies under the content folder.
    void Place(const std::vector<std::string>& names, PlacedEntry entry)
    {
        const std::size_t depth = content_.size();
        bool underContent = names.size() > depth;
        bool foldedPrefix = names.size() >= depth;
        for (std::size_t i = 0; i < std::min(depth, names.size()); ++i) {
            underContent = underContent && names[i] == content_[i];
            foldedPrefix = foldedPrefix && Folded(names[i]) == Folded(content_[i]);
        }
        // The content folder in other capitals, or a file on the way to it: where tar puts these and
        // what becomes of the content then is beyond this model.
        const bool onTheWay = names.size() <= depth && entry.kind != Kind::Folder &&
                              std::equal(names.begin(), names.end(), content_.begin());
        if ((foldedPrefix && !underContent && names.size() > depth) || onTheWay) pack_.unmodelled = true;
        if (!underContent) return;
        if (Folded(names[depth]) == ".TAMBORELS-UNPACKING") {
            pack_.cannotStand.push_back(archive_.name + ": " + Joined(names) + ": lands on the setup's private folder");
        }
        entry.path = Joined(names, depth);
        const std::string key = Folded(entry.path);
        if (const auto earlier = pack_.placed.find(key); earlier != pack_.placed.end() && earlier->second.kind != entry.kind) {
            pack_.unmodelled = true;
        }
        pack_.placed[key] = std::move(entry);
    }

    const Archive& archive_;
    const std::vector<std::string>& content_;
    PackModel& pack_;
    std::map<std::string, std::string> files_;   // each file of the archive so far by its path, with its bytes
    std::map<std::string, std::string> spelt_;   // each path of the archive so far by its upper case, as spelt
};

}  // namespace

PackModel ModelOf(const InstallationCase& installation, const std::vector<std::string>& order)
{
    PackModel pack;
    const std::vector<std::string> content = NamesOf(installation.ContentFolder());
    for (const std::string& name : order) {
        const auto archive = std::find_if(installation.archives.begin(), installation.archives.end(),
                                          [&](const Archive& candidate) { return candidate.name == name; });
        if (archive == installation.archives.end()) continue;
        ArchiveModel model(*archive, content, pack);
        for (const fixtures::TarMember& member : archive->members) model.Add(member);
    }
    // A file or link where another entry needs a folder: tar would fail on it, or write through a link.
    for (const auto& [key, entry] : pack.placed) {
        if (entry.kind == Kind::Folder) continue;
        const auto inside = pack.placed.lower_bound(key + "/");
        if (inside != pack.placed.end() && inside->first.starts_with(key + "/")) pack.unmodelled = true;
    }
    return pack;
}

}  // namespace installation_fuzzing
