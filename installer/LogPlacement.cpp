// LogPlacementProblem: the file the log really is, its folders and its other names, compared with what the run moves.
#include "LogPlacement.h"

#include "PackLayout.h"

#include "tnt/TntSysUtils.h"
#include "win32/CodePage.h"
#include "win32/FileIdentity.h"
#include "win32/FileSearch.h"
#include "win32/FinalPath.h"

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

// Whether an entry that `pattern` finds, or one in a folder it finds when `deep`, is `file`.
// Links are left out: the run moves a link, never what it leads to.
bool AnyEntryIs(const WideString& pattern, bool deep, const win32::FileIdentity& file)
{
    const WideString folder = pattern.substr(0, pattern.find_last_of(u'\\') + 1);
    win32::FindHandle search;
    win32::TSearchRec entry;
    for (bool found = win32::FindFirst(pattern, win32::faAnyFile, search, entry); found;
         found = win32::FindNext(search, entry)) {
        if (entry.Name == u"." || entry.Name == u".." || (entry.Attr & win32::faReparsePoint) != 0) continue;
        const WideString path = folder + entry.Name;
        if ((entry.Attr & win32::faDirectory) != 0) {
            if (deep && AnyEntryIs(path + u"\\*", deep, file)) return true;
        } else if (win32::SameFile(win32::GetFileIdentityW(path), file)) {
            return true;
        }
    }
    return false;
}

// What the run does to a file whose identity is `file` under another name, or empty: a hard
// link shares its content with every other name of it.
std::string WhatTheRunDoesToAnotherNameOf(const win32::FileIdentity& file, const std::string& target)
{
    const WideString targetW = win32::AnsiToWide(target);
    if (AnyEntryIs(targetW + u"*.jpg", false, file)) {
        return "is another name of a JPEG file of " + target + ", which the setup moves into the backup folder";
    }
    if (AnyEntryIs(targetW + u"Masks\\*", true, file)) {
        return "is another name of a file in " + target + "Masks, which the setup moves into the backup folder";
    }
    if (AnyEntryIs(targetW + win32::AnsiToWide(PrivateFolderName) + u"\\*", true, file)) {
        return std::string("is another name of a file in the setup's own folder ") + target + PrivateFolderName +
               ", which the setup removes";
    }
    return {};
}

}  // namespace

std::string LogPlacementProblem(const std::string& log, const std::string& target)
{
    // A log that cannot be made there says so itself as it is created.
    const std::optional<LogFile> file = LogFileOf(log);
    if (!file) return {};
    const WideString targetW = win32::AnsiToWide(target);
    const auto targetFolder = win32::GetFileIdentityW(targetW);
    const auto masks = win32::GetFileIdentityW(targetW + u"Masks");
    const auto unpacking = win32::GetFileIdentityW(targetW + win32::AnsiToWide(PrivateFolderName));
    // The log's folder, then each folder above it, the one below followed by "..", which every
    // host resolves in the path's text, as Windows does.
    WideString folder = file->folder;
    std::optional<win32::FileIdentity> below;
    for (int level = 0; level < MaxLevels; ++level, folder += u"..\\") {
        const auto here = win32::GetFileIdentityW(folder);
        // A root is its own parent: there is nothing above it.
        if (!here || win32::SameFile(here, below)) break;
        if (level == 0 && win32::SameFile(here, targetFolder)) {
            if (const std::string what = WhatTheRunDoesTo(file->name, target); !what.empty()) return Problem(log, what);
        }
        if (win32::SameFile(here, masks)) return Problem(log, "lies in the folder " + target + "Masks, which the setup moves into the backup folder");
        if (win32::SameFile(here, unpacking)) {
            return Problem(log, std::string("lies in the setup's own folder ") + target + PrivateFolderName +
                                    ", which the setup removes");
        }
        below = here;
    }
    if (const auto identity = win32::GetFileIdentityW(file->folder + file->name)) {
        if (const std::string what = WhatTheRunDoesToAnotherNameOf(*identity, target); !what.empty()) {
            return Problem(log, what);
        }
    }
    return {};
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
