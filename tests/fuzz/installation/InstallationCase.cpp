// DrawCase: old installations, packs of valid and hostile member names, log places and failure points, spelt by a fuzzer's bytes.
#include "InstallationCase.h"

#include "NamePieces.h"

#include "win32/LastError.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace installation_fuzzing {

namespace {

using fixtures::Entry;
using fixtures::TarMember;

// Which of `choices` the bytes pick; the first when they are spent.
template <typename T>
const T& Pick(FuzzedDataProvider& bytes, const std::vector<T>& choices)
{
    return choices[bytes.ConsumeIntegralInRange<std::size_t>(0, choices.size() - 1)];
}

// Whether `a` and `b` name one entry, or one lies in the other, or they pass through folders whose
// names differ in case alone: an installation made on Windows cannot hold both.
bool Clash(const std::string& a, const std::string& b)
{
    const std::vector<std::string> piecesA = Pieces(a), piecesB = Pieces(b);
    for (std::size_t i = 0; i < std::min(piecesA.size(), piecesB.size()); ++i) {
        if (Folded(piecesA[i]) != Folded(piecesB[i])) return false;
        if (piecesA[i] != piecesB[i]) return true;
    }
    return true;
}

// Adds the file `path` to `entries` unless it clashes with one there; its content names it and the
// order it came in, so that no two files of a case share their bytes.
void AddFile(std::vector<Entry>& entries, const std::string& where, const std::string& path)
{
    for (const Entry& entry : entries) {
        if (Clash(entry.path, path)) return;
    }
    entries.push_back(fixtures::File(path, "old " + where + " " + path + " #" + std::to_string(entries.size())));
}

const std::vector<std::string> OldJpegNames{"old.jpg",     "COVER.JPG",       "rose.jpg",    ".hidden.jpg",
                                            "two words.jpg", "caf\xc3\xa9.jpg", "old_001.jpg", "leaf.jpg"};
const std::vector<std::string> OldMasks{"Masks/square.png", "Masks/fine/star.png", "Masks/deep/er/still/x.jpg",
                                        "Masks/round.jpg"};
// The user's own files, some where a pack places its own.
const std::vector<std::string> OldOthers{"sub/keep.txt",  "notes.txt",       "shapes/leaf.jpg",         "designs/rose.jpg",
                                         "readme.txt",    "sub/deep.jpg",    "mx5300alfa/user.txt",     "Shapes/other.png",
                                         "designs/shapes/leaf.jpg", "cover.txt"};
const std::vector<std::string> OlderBackups{"old.jpg",          "COVER.JPG",       "old_001.jpg", "Masks/square.png",
                                            "Masks/older.png", "earlier.jpg",      "x.txt",       "rose.jpg"};

void DrawOldInstallation(FuzzedDataProvider& bytes, InstallationCase& drawn)
{
    const int jpegs = bytes.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < jpegs; ++i) AddFile(drawn.oldTarget, "target", Pick(bytes, OldJpegNames));
    if (bytes.ConsumeBool()) {
        const int masks = bytes.ConsumeIntegralInRange(1, 3);
        for (int i = 0; i < masks; ++i) AddFile(drawn.oldTarget, "target", Pick(bytes, OldMasks));
    }
    const int others = bytes.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < others; ++i) AddFile(drawn.oldTarget, "target", Pick(bytes, OldOthers));
    if (bytes.ConsumeBool()) {
        AddFile(drawn.oldTarget, "receipt", "tamborels-pack-0123456789abcdef.receipt");
    }
    if (bytes.ConsumeBool()) {
        // A link of the user's to a folder outside the target, which nothing may follow.
        const std::string target = drawn.Target();
        const auto depth = std::count(target.begin(), target.end(), '/') + 1;
        std::string up;
        for (long i = 0; i < depth; ++i) up += "../";
        drawn.oldTarget.push_back(fixtures::Link("linked", up + Outside));
    }
    drawn.backupFolder = bytes.ConsumeBool();
    if (drawn.backupFolder) {
        const int older = bytes.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < older; ++i) AddFile(drawn.oldBackup, "backup", Pick(bytes, OlderBackups));
    }
}

// The names of valid members, under the content folder.
const std::vector<std::string> ValidNames{"rose.jpg",    "leaf.jpg",      "star.png",   "A-only.jpg", "cover.jpg",
                                          "readme.txt",  "two words.jpg", "old.jpg",    "COVER.JPG",  "Masks/round.jpg",
                                          "notes.txt",   "keep.txt",      "x.jpg"};
const std::vector<std::string> ValidFolders{"", "", "shapes/", "fine/", "Masks/", "sub/", "shapes/fine/", "designs/"};
const std::vector<std::string> HostileNames{
    "CON",          "nul.jpg",      "COM1",         "LPT\xc2\xb9.jpg", "CONIN$",       "conout$.txt",  "AUX.jpg",
    "PRN",          "COM\xc2\xb2",  "ABCDEF~1.JPG", "ROSE~1.JPG",      "rose.jpg.",    "rose.jpg ",    "shapes./x.jpg",
    "shapes /x.jpg", "rose.jpg:hidden", "rose.jpg::$DATA", "shapes:x/y.jpg", "*.jpg",     "?.jpg",        "a\\b.jpg",
    "a//b.jpg",     "./rose.jpg",   "../x.jpg",     "shapes/../../x.jpg", "../../../../../../Outside/victim.txt",
    ".TAMBORELS-UNPACKING/x.jpg", ".tamborels-unpacking", ".Tamborels-Unpacking/journal", "Tamborels_OLD/old.jpg",
    "Masks",        "new\nline.jpg", "\xff\xfe.jpg", " .jpg",        "shapes"};

// Any of the names the pack has had so far, or a name of the grammar.
std::string AnyMemberName(FuzzedDataProvider& bytes, const std::vector<TarMember>& earlier, const InstallationCase& drawn)
{
    if (!earlier.empty() && bytes.ConsumeBool()) return Pick(bytes, earlier).name;
    return drawn.ContentFolder() + Pick(bytes, ValidNames);
}

// `name` with the case of its letters changed, at the piece the bytes choose: a case twin in its
// folder, or in a folder that is a case twin of its own.
std::string CaseTwin(FuzzedDataProvider& bytes, std::string name)
{
    const std::size_t at = bytes.ConsumeIntegralInRange<std::size_t>(0, name.empty() ? 0 : name.size() - 1);
    for (std::size_t i = at; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalpha(c)) continue;
        name[i] = static_cast<char>(std::islower(c) ? std::toupper(c) : std::tolower(c));
        if (bytes.ConsumeBool()) break;
    }
    return name;
}

// A path deeper than the usual, near or past the 260 characters of a Windows path.
std::string DeepName(FuzzedDataProvider& bytes)
{
    const int depth = bytes.ConsumeIntegralInRange(4, 40);
    const std::size_t width = bytes.ConsumeIntegralInRange<std::size_t>(1, 12);
    std::string path;
    for (int i = 0; i < depth; ++i) path += std::string(width, static_cast<char>('a' + i % 26)) + "/";
    return path + "deep.jpg";
}

TarMember HostileMember(FuzzedDataProvider& bytes, const std::vector<TarMember>& earlier, const InstallationCase& drawn,
                        const std::vector<Archive>& archives)
{
    const std::string content = drawn.ContentFolder();
    switch (bytes.ConsumeIntegralInRange(0, 9)) {
    case 0: return fixtures::TarFile(content + Pick(bytes, HostileNames), "hostile");
    case 1: return fixtures::TarFile(CaseTwin(bytes, AnyMemberName(bytes, earlier, drawn)), "case twin");
    case 2: {
        // A case twin of a member of an earlier archive.
        if (archives.empty() || archives.back().members.empty()) return fixtures::TarFile(content + "x.jpg", "x");
        return fixtures::TarFile(CaseTwin(bytes, Pick(bytes, archives.back().members).name), "twin across archives");
    }
    case 3: {
        const std::vector<std::string> targets{"rose.jpg", "../../../../../../Outside", "/etc", ".", "..",
                                               "../../../../Tamborels_OLD", "/tmp"};
        const std::string target = !earlier.empty() && bytes.ConsumeBool() ? Pick(bytes, earlier).name : Pick(bytes, targets);
        return fixtures::TarSymbolicLink(content + Pick(bytes, ValidNames), target);
    }
    case 4: {
        // A hard link to an earlier member (valid), to a later one, to none, out of the archive.
        const std::vector<std::string> targets{content + "later.jpg", content + "none.jpg", "../Outside/victim.txt",
                                               "/etc/passwd", content + "../../../../Outside/victim.txt"};
        const std::string target = !earlier.empty() && bytes.ConsumeBool() ? Pick(bytes, earlier).name : Pick(bytes, targets);
        return fixtures::TarHardLink(content + Pick(bytes, ValidFolders) + "hard" + Pick(bytes, ValidNames), target);
    }
    case 5: return fixtures::TarFile(content + DeepName(bytes), "deep");
    case 6: return fixtures::TarFile(Pick(bytes, std::vector<std::string>{"../x.jpg", "mx5300alfa/../x.jpg",
                                                                          "/tmp/tamborels-fuzz-absolute.jpg",
                                                                          "MX5300ALFA/services/tamborels/designs/y.jpg",
                                                                          "mx5300alfa/services/tamborels/designs",
                                                                          "mx5300alfa/services/tamborels"}),
                                     "outside");
    case 7: return fixtures::TarFolder(content + Pick(bytes, HostileNames));
    case 8: return fixtures::TarFile(content + Pick(bytes, ValidFolders) + Pick(bytes, HostileNames), "hostile");
    default: return fixtures::TarFolder(content + Pick(bytes, ValidFolders) + Pick(bytes, ValidNames));
    }
}

TarMember ValidMember(FuzzedDataProvider& bytes, const std::vector<TarMember>& earlier, const InstallationCase& drawn)
{
    const std::string name = drawn.ContentFolder() + Pick(bytes, ValidFolders) + Pick(bytes, ValidNames);
    switch (bytes.ConsumeIntegralInRange(0, 7)) {
    case 5: return fixtures::TarFile(Pick(bytes, std::vector<std::string>{"mx5300alfa/readme.txt",
                                                                          "mx5300alfa/services/notes.txt",
                                                                          "mx5300alfa/services/tamborels/cover.jpg"}),
                                     "beside the content");
    case 6: {
        for (const TarMember& member : earlier) {
            if (member.kind == TarMember::Kind::File && member.name != name) return fixtures::TarHardLink(name, member.name);
        }
        break;
    }
    case 7: return fixtures::TarFolder(drawn.ContentFolder() + Pick(bytes, ValidFolders) + "empty");
    default: break;
    }
    return fixtures::TarFile(name, "new " + name + " #" + std::to_string(earlier.size()) + " " +
                                       bytes.ConsumeBytesAsString(bytes.ConsumeIntegralInRange<std::size_t>(0, 3)));
}

const std::vector<std::string> ArchiveNames{"pack.tar", "b.tar", "Second pack.tar", "z.tar", "PACK2.tar"};

void DrawPack(FuzzedDataProvider& bytes, InstallationCase& drawn)
{
    const int archives = bytes.ConsumeIntegralInRange(1, 3);
    // Half the packs are clean, so that many runs install; the others have hostile members among valid ones.
    const int hostility = std::max(0, bytes.ConsumeIntegralInRange(-2, 3));
    for (int i = 0; i < archives; ++i) {
        std::string name = Pick(bytes, ArchiveNames);
        if (std::any_of(drawn.archives.begin(), drawn.archives.end(),
                        [&](const Archive& archive) { return Folded(archive.name) == Folded(name); })) {
            continue;
        }
        Archive archive{name, {}};
        const int members = bytes.ConsumeIntegralInRange(1, 5);
        for (int m = 0; m < members; ++m) {
            const bool hostile = hostility > 0 && bytes.ConsumeIntegralInRange(0, 3) < hostility;
            archive.members.push_back(hostile ? HostileMember(bytes, archive.members, drawn, drawn.archives)
                                              : ValidMember(bytes, archive.members, drawn));
        }
        drawn.archives.push_back(std::move(archive));
    }
}

void DrawLog(FuzzedDataProvider& bytes, InstallationCase& drawn)
{
    // Mostly a log that may be written, so that the runs go on to the pack; now and then one refused.
    drawn.log = Pick(bytes, std::vector<LogPlace>{LogPlace::None, LogPlace::None, LogPlace::TempFolder, LogPlace::SetupDrive,
                                                  LogPlace::InSetupFolder, LogPlace::BesideTarget, LogPlace::InTarget,
                                                  LogPlace::InTarget, LogPlace::TargetJpeg, LogPlace::InMasks,
                                                  LogPlace::LinkIntoTarget});
    switch (drawn.log) {
    case LogPlace::BesideTarget: drawn.logName = Pick(bytes, std::vector<std::string>{"setup.log", "install log.txt"}); break;
    case LogPlace::InTarget:
        // Names no old installation has, some that a pack brings.
        drawn.logName = Pick(bytes, std::vector<std::string>{"setup.log", "sub/setup.log", "keep.txt", "shapes/notes.txt"});
        break;
    case LogPlace::TargetJpeg: drawn.logName = Pick(bytes, std::vector<std::string>{"install.jpg", "INSTALL.JPG"}); break;
    case LogPlace::LinkIntoTarget:
        drawn.logName = Pick(bytes, std::vector<std::string>{"linked.log", "linked.jpg", "Masks/linked.log", "keep.txt"});
        break;
    default: drawn.logName = "setup.log"; break;
    }
}

void DrawFailure(FuzzedDataProvider& bytes, InstallationCase& drawn)
{
    if (bytes.ConsumeIntegralInRange(0, 2) != 2) return;
    // Errors that no holder causes, so that nothing is waited out. A delete is not made to fail: the
    // file it leaves keeps its folder from going, which the run then waits out as Windows needs for a
    // file that is still being deleted, ten seconds in all, too long for one case.
    const std::vector<win32::DWORD> errors{win32::ErrorWriteProtect, win32::ErrorIoDevice, win32::ErrorDiskFull};
    // The commit is renames: a move fails more often than the rest, and mostly among a run's first
    // calls, which a run of a few members makes not many more of.
    const std::vector<win32::FileService> services{
        win32::FileService::Move,          win32::FileService::Move,      win32::FileService::Move,
        win32::FileService::Copy,          win32::FileService::RemoveFolder, win32::FileService::OpenExclusive,
        win32::FileService::MoveCheck,     win32::FileService::Read,      win32::FileService::LockFolder,
        win32::FileService::StartProgram};
    const win32::FileService service = Pick(bytes, services);
    const int skip = bytes.ConsumeIntegralInRange(0, bytes.ConsumeBool() ? 63 : 15);
    drawn.failure = FailurePoint{service, skip, bytes.ConsumeIntegralInRange(1, 3), Pick(bytes, errors)};
}

const char* NameOf(LogPlace place)
{
    switch (place) {
    case LogPlace::None: return "none";
    case LogPlace::TempFolder: return "in the temporary folder";
    case LogPlace::SetupDrive: return "on drive S:";
    case LogPlace::InSetupFolder: return "in the setup folder";
    case LogPlace::BesideTarget: return "beside the target";
    case LogPlace::InTarget: return "in the target";
    case LogPlace::TargetJpeg: return "in the target as a JPEG file";
    case LogPlace::InMasks: return "in Masks";
    case LogPlace::LinkIntoTarget: return "a link into the target";
    }
    return "?";
}

const char* NameOf(win32::FileService service)
{
    switch (service) {
    case win32::FileService::Move: return "Move";
    case win32::FileService::Copy: return "Copy";
    case win32::FileService::Delete: return "Delete";
    case win32::FileService::RemoveFolder: return "RemoveFolder";
    case win32::FileService::OpenExclusive: return "OpenExclusive";
    case win32::FileService::MoveCheck: return "MoveCheck";
    case win32::FileService::Read: return "Read";
    case win32::FileService::LockFolder: return "LockFolder";
    case win32::FileService::StartProgram: return "StartProgram";
    }
    return "?";
}

// `text` with its control characters and bytes past ASCII as \x escapes.
std::string Shown(const std::string& text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            static const char digits[] = "0123456789abcdef";
            shown += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
        } else {
            shown += c;
        }
    }
    return "\"" + shown + "\"";
}

}  // namespace

InstallationCase DrawCase(FuzzedDataProvider& bytes)
{
    InstallationCase drawn;
    drawn.servicesLayout = bytes.ConsumeBool();
    drawn.otherTargetToo = bytes.ConsumeBool();
    DrawOldInstallation(bytes, drawn);
    DrawPack(bytes, drawn);
    DrawLog(bytes, drawn);
    DrawFailure(bytes, drawn);
    return drawn;
}

std::string Describe(const InstallationCase& drawn)
{
    std::ostringstream text;
    text << "target D:/" << drawn.Target() << (drawn.servicesLayout ? " (services layout)" : " (library layout)")
         << (drawn.otherTargetToo ? ", the other known folder exists too" : "") << "\nold installation:";
    for (const Entry& entry : drawn.oldTarget) {
        text << "\n  " << Shown(entry.path) << (entry.kind == Entry::Kind::Link ? " -> " : " = ") << Shown(entry.content);
    }
    text << "\nearlier backup folder: " << (drawn.backupFolder ? "yes" : "none");
    for (const Entry& entry : drawn.oldBackup) text << "\n  " << Shown(entry.path) << " = " << Shown(entry.content);
    for (const Archive& archive : drawn.archives) {
        text << "\narchive " << archive.name << ":";
        for (const TarMember& member : archive.members) {
            text << "\n  " << static_cast<char>(member.kind) << " " << Shown(member.name)
                 << (member.kind == TarMember::Kind::Folder ? "" : member.kind == TarMember::Kind::File ? " = " : " -> ")
                 << (member.kind == TarMember::Kind::Folder ? "" : Shown(member.content));
        }
    }
    text << "\nlog: " << NameOf(drawn.log) << (drawn.log == LogPlace::None ? "" : " " + Shown(drawn.logName));
    if (drawn.failure) {
        text << "\nfailure: " << NameOf(drawn.failure->service) << " after " << drawn.failure->skip
             << " calls, " << drawn.failure->count << " calls with error " << drawn.failure->error;
    } else {
        text << "\nfailure: none";
    }
    return text.str();
}

}  // namespace installation_fuzzing
