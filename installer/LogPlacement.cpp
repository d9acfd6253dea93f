// LogPlacementProblem: the file the log really is, its folders and its other names, compared with what the run moves.
#include "LogPlacement.h"

#include "PackLayout.h"

#include "tnt/TntSysUtils.h"
#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/FileIdentity.h"
#include "win32/FileSearch.h"
#include "win32/FinalPath.h"
#include "win32/LastError.h"

namespace {

// Deeper than any folder a path can name.
constexpr int MaxLevels = 4096;

// Any name the backup's search for "*.jpg" takes, ".jpg" itself among them.
bool IsJpegName(const WideString& name)
{
    return name.size() >= 4 && WideSameText(name.substr(name.size() - 4), u".jpg");
}

std::string Problem(const std::string& log, const std::string& what)
{
    return "The install log " + log + " " + what +
           ". Choose a log outside the target's \"Masks\" folder and JPEG files. Nothing was installed.";
}

// A log of which the check cannot tell what it is, or what lies around it: refused as well, since
// what cannot be told apart from the user's files may be one of them.
std::string Undecided(const std::string& log, const std::string& what)
{
    return Problem(log, what + " (" + win32::SystemErrorText(win32::GetLastError()) +
                            "), so the setup cannot tell whether the installation would move or replace it");
}

// Whether the last failure says that nothing is there, rather than that the host would not tell.
bool NothingThere()
{
    const win32::DWORD error = win32::GetLastError();
    return error == win32::ErrorFileNotFound || error == win32::ErrorPathNotFound;
}

// What the check knows of an entry: its identity, nothing there, or unknown.
struct Looked {
    std::optional<win32::FileIdentity> identity;
    bool known = true;
};

Looked LookAt(const WideString& path)
{
    if (auto identity = win32::GetFileIdentityW(path)) return {identity, true};
    return {std::nullopt, NothingThere()};
}

// The file the log really is, split into its folder (ending in a separator) and its name.
struct LogFile {
    WideString folder;
    WideString name;
};

std::optional<LogFile> LogFileOf(const std::string& log)
{
    const auto final = win32::FinalPathOf(win32::AnsiToWide(log));
    if (!final) return std::nullopt;
    const std::size_t cut = final->find_last_of(u"\\/");
    if (cut == WideString::npos) return std::nullopt;
    return LogFile{final->substr(0, cut + 1), final->substr(cut + 1)};
}

// What the run does to a name directly in the target: the words for a log of that name, or empty.
std::string WhatTheRunDoesTo(const WideString& name, const std::string& target)
{
    if (IsJpegName(name)) {
        return "lies among the JPEG files of " + target + ", which the setup moves into the backup folder";
    }
    if (WideSameText(name, u"Masks")) {
        return "would be the folder " + target + "Masks, which the setup moves into the backup folder";
    }
    if (WideSameText(name, win32::AnsiToWide(PrivateFolderName))) {
        return std::string("would be the setup's own folder ") + target + PrivateFolderName +
               ", which the setup removes";
    }
    return {};
}

enum class Search { Found, NotFound, Unknown };

// Whether an entry that `pattern` finds, or one in a folder below those it finds when `deep`, is
// `file`; Unknown where a folder cannot be read to its end or an entry's identity not told.
// Links are left out: the run moves a link, never what it leads to.
Search AnyEntryIs(const WideString& pattern, bool deep, const win32::FileIdentity& file)
{
    const WideString folder = pattern.substr(0, pattern.find_last_of(u'\\') + 1);
    win32::FindHandle search;
    win32::TSearchRec entry;
    bool found = win32::FindFirst(pattern, win32::faAnyFile, search, entry);
    if (!found) return NothingThere() || win32::GetLastError() == win32::ErrorNoMoreFiles ? Search::NotFound : Search::Unknown;
    for (; found; found = win32::FindNext(search, entry)) {
        if (entry.Name == u"." || entry.Name == u".." || (entry.Attr & win32::faReparsePoint) != 0) continue;
        const WideString path = folder + entry.Name;
        if ((entry.Attr & win32::faDirectory) != 0) {
            if (!deep) continue;
            if (const Search below = AnyEntryIs(path + u"\\*", deep, file); below != Search::NotFound) return below;
            continue;
        }
        const Looked looked = LookAt(path);
        if (!looked.known) return Search::Unknown;
        if (win32::SameFile(looked.identity, file)) return Search::Found;
    }
    return win32::ListedToTheEnd() ? Search::NotFound : Search::Unknown;
}

// What the run does to a file whose identity is `file` under another name: the words for the log,
// empty when nothing, none when a place it may lie cannot be searched to its end. A hard link
// shares its content with every other name of it.
std::optional<std::string> WhatTheRunDoesToAnotherNameOf(const win32::FileIdentity& file, const std::string& target)
{
    const WideString targetW = win32::AnsiToWide(target);
    const struct {
        WideString pattern;
        bool deep;
        std::string what;
    } places[] = {
        {targetW + u"*.jpg", false,
         "is another name of a JPEG file of " + target + ", which the setup moves into the backup folder"},
        {targetW + u"Masks\\*", true,
         "is another name of a file in " + target + "Masks, which the setup moves into the backup folder"},
        {targetW + win32::AnsiToWide(PrivateFolderName) + u"\\*", true,
         std::string("is another name of a file in the setup's own folder ") + target + PrivateFolderName +
             ", which the setup removes"},
    };
    for (const auto& place : places) {
        switch (AnyEntryIs(place.pattern, place.deep, file)) {
        case Search::Found: return place.what;
        case Search::Unknown: return std::nullopt;
        case Search::NotFound: break;
        }
    }
    return std::string();
}

}  // namespace

std::string LogPlacementProblem(const std::string& log, const std::string& target)
{
    const std::optional<LogFile> file = LogFileOf(log);
    if (!file) return Undecided(log, "cannot be followed to the file it really is");
    const WideString targetW = win32::AnsiToWide(target);
    // Where the target itself leads is where the pack's members go (LogMemberPath).
    if (!win32::FinalPathOf(targetW)) return Undecided(log, "cannot be compared with the target " + target);
    const Looked targetFolder = LookAt(targetW);
    const Looked masks = LookAt(targetW + u"Masks");
    const Looked unpacking = LookAt(targetW + win32::AnsiToWide(PrivateFolderName));
    if (!targetFolder.known || !masks.known || !unpacking.known) {
        return Undecided(log, "cannot be compared with the folders of " + target);
    }
    // The log's folder, then each folder above it, the one below followed by "..", which every
    // host resolves in the path's text, as Windows does.
    WideString folder = file->folder;
    std::optional<win32::FileIdentity> below;
    for (int level = 0; level < MaxLevels; ++level, folder += u"..\\") {
        const Looked here = LookAt(folder);
        // A log whose folder is not there cannot be made, and says so itself as it is created.
        if (!here.identity && here.known && level == 0) break;
        if (!here.identity) return Undecided(log, "lies in a folder that cannot be told apart from those of " + target);
        // A root is its own parent: there is nothing above it.
        if (win32::SameFile(here.identity, below)) break;
        if (level == 0 && win32::SameFile(here.identity, targetFolder.identity)) {
            if (const std::string what = WhatTheRunDoesTo(file->name, target); !what.empty()) return Problem(log, what);
        }
        if (win32::SameFile(here.identity, masks.identity)) {
            return Problem(log, "lies in the folder " + target + "Masks, which the setup moves into the backup folder");
        }
        if (win32::SameFile(here.identity, unpacking.identity)) {
            return Problem(log, std::string("lies in the setup's own folder ") + target + PrivateFolderName +
                                    ", which the setup removes");
        }
        below = here.identity;
    }
    // A file that is not there yet is no other name of anything.
    const Looked logFile = LookAt(file->folder + file->name);
    if (!logFile.known) return Undecided(log, "cannot be told apart from the files of " + target);
    if (!logFile.identity) return {};
    const std::optional<std::string> what = WhatTheRunDoesToAnotherNameOf(*logFile.identity, target);
    if (!what) return Undecided(log, "may be another name of a file in " + target);
    return what->empty() ? std::string() : Problem(log, *what);
}

std::optional<WideString> LogMemberPath(const std::string& log, const std::string& target,
                                        const WideString& contentFolder)
{
    const std::optional<LogFile> file = LogFileOf(log);
    auto targetFolder = win32::FinalPathOf(win32::AnsiToWide(target));
    if (!file || !targetFolder) return std::nullopt;
    if (!targetFolder->ends_with(u'\\')) *targetFolder += u'\\';
    const WideString path = file->folder + file->name;
    if (path.size() <= targetFolder->size() || !WideSameText(path.substr(0, targetFolder->size()), *targetFolder)) {
        return std::nullopt;
    }
    return contentFolder + path.substr(targetFolder->size());
}
