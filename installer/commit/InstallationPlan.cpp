// PlanInstallation: the backup and the placement worked out over views of the folders they change, name by name, before anything moves.
#include "InstallationPlan.h"

#include "FolderView.h"
#include "NumberedName.h"

#include "tnt/TntSysUtils.h"
#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/FileAttributes.h"
#include "win32/FileIdentity.h"
#include "win32/FileSearch.h"
#include "win32/FinalPath.h"
#include "win32/LastError.h"
#include "win32/MoveCheck.h"

#include <utility>

namespace {

constexpr char16_t ReceiptPattern[] = u"tamborels-pack-*.receipt";

bool IsRealFolder(win32::DWORD attributes)
{
    return attributes != win32::InvalidFileAttributes && (attributes & win32::faDirectory) != 0 &&
           (attributes & win32::faReparsePoint) == 0;
}

// What a listing must tell of each entry: every bit of its attribute word, which the backup keeps
// for a folder it makes again, or only its kind (win32::FindFirstKinds), for the names alone.
enum class Tells { Attributes, Kinds };

// Why nothing can be planned: `entry` and what of it stops the plan, in words for the user.
std::string PlanProblem(const std::string& target, const WideString& entry, const std::string& why)
{
    return "The setup cannot install into " + target + ": " + win32::WideToAnsi(entry) + " " + why +
           ". Nothing was changed.";
}

// Calls `visit` with each entry of `folder` that `pattern` takes, with its attributes, "." and ".."
// left out, as the folder lists them; folders too unless `filesOnly`. Stops at the first visit that
// gives a problem, and gives it. A folder that cannot be read to its end is a problem of the plan
// into `target`: an entry the plan never saw would meet the commit unplanned.
template <class Visit>
std::string EachEntry(const std::string& target, const WideString& folder, const WideString& pattern,
                      win32::DWORD mask, bool filesOnly, Tells tells, Visit visit)
{
    win32::FindHandle search;
    win32::TSearchRec entry;
    const auto first = tells == Tells::Kinds ? win32::FindFirstKinds : win32::FindFirst;
    bool found = first(folder + pattern, mask, search, entry);
    if (!found) {
        const win32::DWORD error = win32::GetLastError();
        if (error == win32::ErrorFileNotFound || error == win32::ErrorPathNotFound) return {};
        return PlanProblem(target, folder, "cannot be read: " + win32::SystemErrorText(error));
    }
    for (; found; found = win32::FindNext(search, entry)) {
        if (entry.Name == u"." || entry.Name == u"..") continue;
        if (filesOnly && (entry.Attr & win32::faDirectory) != 0) continue;
        if (std::string problem = visit(FolderView::Entry{std::move(entry.Name), entry.Attr}); !problem.empty()) {
            return problem;
        }
    }
    if (win32::ListedToTheEnd()) return {};
    return PlanProblem(target, folder, "cannot be read to its end: " + win32::SystemErrorText(win32::GetLastError()));
}

// The volume that holds `path`, or the nearest folder above it that exists.
std::optional<std::uint64_t> VolumeOf(WideString path)
{
    for (;;) {
        if (const auto identity = win32::GetFileIdentityW(path)) return identity->volume;
        const WideString bare = WideExcludeTrailingBackslash(path);
        const std::size_t cut = bare.find_last_of(u"\\:");
        if (cut == WideString::npos || cut + 1 >= bare.size()) return std::nullopt;
        path = bare.substr(0, cut + 1);
    }
}

class Planner {
public:
    Planner(const FolderPaths& target, const FolderPaths& backup, const StagedContent& staged)
        : target_(target), backup_(backup), staged_(staged)
    {
        const auto targetVolume = VolumeOf(target.wide);
        sameVolume_ = targetVolume && targetVolume == VolumeOf(backup.wide);
    }

    PlannedInstallation Plan()
    {
        if (std::string problem = OverlapProblem(); !problem.empty()) return {std::nullopt, std::move(problem)};
        std::optional<FolderView> targetView = FolderView::Read(target_.wide);
        if (!targetView) return {std::nullopt, Problem(target_.wide, "cannot be read: " + win32::SystemErrorText(win32::GetLastError()))};
        // A step for each staged entry and for each entry of the target that the backup takes.
        result_.plan.Reserve(staged_.entries + targetView->Size());

        for (const WideString& receipt : ReceiptsIn(target_.wide)) {
            Aside(target_.wide, receipt);
            targetView->Remove(receipt);
        }
        result_.receiptsEnd = result_.plan.Size();
        if (std::string problem = PlanBackup(*targetView); !problem.empty()) return {std::nullopt, std::move(problem)};
        result_.backupEnd = result_.plan.Size();

        if (std::string problem = PlanPlacement(staged_.content, target_.wide, *targetView); !problem.empty()) {
            return {std::nullopt, std::move(problem)};
        }
        if (!staged_.receiptName.empty()) {
            result_.plan.Rename(WideExtractFilePath(staged_.receipt), WideExtractFileName(staged_.receipt), target_.wide,
                                staged_.receiptName);
        }
        return {std::move(result_), {}};
    }

private:
    // The backup folder may not lie in the target, nor the target in it, whatever links lead there:
    // the old content would go into what the pack replaces, or into itself. Where either cannot be
    // followed to its end, nothing is planned.
    std::string OverlapProblem() const
    {
        const auto target = win32::FinalPathOf(target_.wide);
        if (!target) return Problem(target_.wide, "cannot be followed to the folder it is: " + win32::SystemErrorText(win32::GetLastError()));
        const auto backup = win32::FinalPathOf(backup_.wide);
        if (!backup) return Problem(backup_.wide, "cannot be followed to the folder it is: " + win32::SystemErrorText(win32::GetLastError()));
        const auto within = [](const WideString& inner, const WideString& outer) {
            const WideString folder = WideIncludeTrailingBackslash(outer);
            return WideSameText(WideIncludeTrailingBackslash(inner).substr(0, folder.size()), folder);
        };
        if (within(*backup, *target)) return Problem(backup_.wide, "lies in the target, where the backup cannot go");
        if (within(*target, *backup)) return Problem(target_.wide, "lies in the backup folder, where the target cannot be");
        return {};
    }

    // Why nothing can be planned: the entry and what of it stops the plan, in words for the user.
    std::string Problem(const WideString& entry, const std::string& why) const
    {
        return PlanProblem(target_.text, entry, why);
    }

    // The user's entry `folder``name` goes into the private folder, from where an undo brings it back.
    void Aside(const WideString& folder, const WideString& name)
    {
        MoveUsers(folder, name, staged_.aside, WideString(u"entry") + win32::AnsiToWide(std::to_string(++asides_)));
    }

    // A rename of the user's entry, which is tried for holders before the commit begins.
    void MoveUsers(const WideString& folder, const WideString& name, const WideString& toFolder, const WideString& toName)
    {
        result_.usersSteps.push_back(static_cast<std::uint32_t>(result_.plan.Size()));
        result_.plan.Rename(folder, name, toFolder, toName);
    }

    std::string PlanBackup(FolderView& targetView)
    {
        std::vector<WideString> jpegFiles;
        std::string listed = EachEntry(target_.text, target_.wide, u"*.jpg",
                                       win32::faArchive | win32::faHidden | win32::faSysFile, true, Tells::Kinds,
                                       [&](FolderView::Entry entry) {
                                           jpegFiles.push_back(std::move(entry.name));
                                           return std::string();
                                       });
        if (!listed.empty()) return listed;
        const WideString masks = target_.wide + u"Masks";
        const win32::DWORD masksAttributes = win32::GetFileAttributesW(masks);
        const bool hadMasks = (masksAttributes & win32::faDirectory) != 0 && masksAttributes != win32::InvalidFileAttributes;
        result_.jpegFiles = static_cast<int>(jpegFiles.size());
        result_.hadMasks = hadMasks;
        if (jpegFiles.empty() && !hadMasks) return {};

        const win32::DWORD backupAttributes = win32::GetFileAttributesW(WideExcludeTrailingBackslash(backup_.wide));
        FolderView backupView;
        if (backupAttributes == win32::InvalidFileAttributes) {
            const WideString bare = WideExcludeTrailingBackslash(backup_.wide);
            result_.plan.MakeFolder(WideExtractFilePath(bare), WideExtractFileName(bare));
        } else if ((backupAttributes & win32::faDirectory) == 0) {
            return Problem(backup_.wide, "is a file where the backup folder belongs");
        } else if (std::optional<FolderView> read = FolderView::Read(backup_.wide)) {
            backupView = std::move(*read);
        } else {
            return Problem(backup_.wide, "cannot be read: " + win32::SystemErrorText(win32::GetLastError()));
        }

        for (WideString& jpeg : jpegFiles) {
            const FolderView::Entry* entry = targetView.Find(jpeg);
            // Listed twice, once for the JPEG files, once whole: gone in between, it is no longer ours to move.
            if (!entry) return Problem(target_.wide + jpeg, "went while the setup read the folder");
            const FolderView::Entry file = *entry;
            if (std::string problem = IntoBackup(target_.wide, file, backup_.wide, backupView); !problem.empty()) return problem;
            targetView.Remove(jpeg);
            WideString().swap(jpeg);
        }
        if (hadMasks) {
            result_.plan.Pause();
            const FolderView::Entry entry{u"Masks", masksAttributes};
            if (std::string problem = IntoBackup(target_.wide, entry, backup_.wide, backupView); !problem.empty()) return problem;
            targetView.Remove(u"Masks");
        }
        return {};
    }

    // The user's entry `from``entry` into the backup folder `into`, whose entries `view` holds: it
    // takes its own name there, whatever held that name stepping aside, or merges into a folder.
    std::string IntoBackup(const WideString& from, const FolderView::Entry& entry, const WideString& into, FolderView& view)
    {
        const FolderView::Entry* existing = view.Find(entry.name);
        const bool folder = IsRealFolder(entry.attributes);
        if (folder && existing && existing->IsRealFolder()) return MergeIntoBackup(from, entry, into + existing->name + u"\\");
        if (existing) {
            // An older backup that steps aside is the user's too: a holder of it would stop the commit.
            // One that an earlier step brought here was tried under the name it has now.
            const WideString aside = FreeNumberedName(into, existing->name, view);
            if (existing->planned) {
                result_.plan.Rename(into, existing->name, into, aside);
            } else {
                if (existing->IsRealFolder()) {
                    std::string problem =
                        TryEachEntryIn(into + existing->name + u"\\", static_cast<std::uint32_t>(result_.plan.Size()));
                    if (!problem.empty()) return problem;
                }
                MoveUsers(into, existing->name, into, aside);
            }
            const win32::DWORD attributes = existing->attributes;
            view.Remove(existing->name);
            view.Add(aside, attributes);
        }
        view.Add(entry.name, entry.attributes);
        if (folder && !sameVolume_) {
            result_.plan.MakeFolder(into, entry.name, entry.attributes);
            return MergeIntoBackup(from, entry, into + entry.name + u"\\", FolderView());
        }
        if (folder) {
            std::string problem = TryEachEntryIn(from + entry.name + u"\\", static_cast<std::uint32_t>(result_.plan.Size()));
            if (!problem.empty()) return problem;
        }
        MoveUsers(from, entry.name, into, entry.name);
        return {};
    }

    std::string MergeIntoBackup(const WideString& from, const FolderView::Entry& folder, const WideString& into)
    {
        std::optional<FolderView> view = FolderView::Read(into);
        if (!view) return Problem(into, "cannot be read: " + win32::SystemErrorText(win32::GetLastError()));
        return MergeIntoBackup(from, folder, into, std::move(*view));
    }

    std::string MergeIntoBackup(const WideString& from, const FolderView::Entry& folder, const WideString& into, FolderView view)
    {
        const WideString source = from + folder.name + u"\\";
        std::string problem =
            EachEntry(target_.text, source, u"*", win32::faAnyFile, false, Tells::Attributes,
                      [&](const FolderView::Entry& entry) { return IntoBackup(source, entry, into, view); });
        if (!problem.empty()) return problem;
        result_.plan.RemoveFolder(from, folder.name, folder.attributes);
        return {};
    }

    // Every entry below `folder`, which the step `step` moves whole, is one a holder could keep the
    // folder from moving with: a file held open, or a folder (a program's working folder is held so).
    std::string TryEachEntryIn(const WideString& folder, std::uint32_t step)
    {
        return EachEntry(target_.text, folder, u"*", win32::faAnyFile, false, Tells::Kinds,
                         [&](const FolderView::Entry& entry) {
                             result_.usersEntriesInside.push_back({folder + entry.name, step});
                             if (IsRealFolder(entry.attributes)) return TryEachEntryIn(folder + entry.name + u"\\", step);
                             return std::string();
                         });
    }

    // The first of name_001.ext, name_002.ext, ... that nothing in `view` holds.
    static WideString FreeNumberedName(const WideString& folder, const WideString& name, const FolderView& view)
    {
        for (long counter = 1;; ++counter) {
            WideString numbered = WideExtractFileName(NumberedFileName(folder + name, counter));
            if (!view.Find(numbered)) return numbered;
        }
    }

    // Each entry of the staged folder `from` into `into`, whose entries `view` holds. The staged
    // names are all different, case aside: none of them needs to be added to the view.
    std::string PlanPlacement(const WideString& from, const WideString& into, FolderView& view)
    {
        return EachEntry(target_.text, from, u"*", win32::faAnyFile, false, Tells::Kinds, [&](const FolderView::Entry& entry) {
            const FolderView::Entry* existing = view.Find(entry.name);
            const bool folder = IsRealFolder(entry.attributes);
            if (existing && folder && existing->IsRealFolder()) {
                const WideString inner = into + existing->name + u"\\";
                std::optional<FolderView> innerView = FolderView::Read(inner);
                if (!innerView) return Problem(inner, "cannot be read: " + win32::SystemErrorText(win32::GetLastError()));
                return PlanPlacement(from + entry.name + u"\\", inner, *innerView);
            }
            if (existing && folder) {
                return Problem(into + existing->name, "is a file or a link where the pack places the folder " +
                                                          win32::WideToAnsi(entry.name) +
                                                          ". Move it elsewhere, then start the setup again");
            }
            if (existing && existing->IsRealFolder()) {
                return Problem(into + existing->name, "is a folder where the pack places the file " +
                                                          win32::WideToAnsi(entry.name) +
                                                          ". Move it elsewhere, then start the setup again");
            }
            if (existing) {
                const WideString replaced = existing->name;
                Aside(into, replaced);
                view.Remove(replaced);
            }
            result_.plan.Rename(from, entry.name, into, entry.name);
            return std::string();
        });
    }

    const FolderPaths& target_;
    const FolderPaths& backup_;
    const StagedContent& staged_;
    bool sameVolume_ = false;
    InstallationPlan result_;
    std::size_t asides_ = 0;
};

}  // namespace

std::vector<WideString> ReceiptsIn(const WideString& target)
{
    std::vector<WideString> names;
    EachEntry(win32::WideToAnsi(target), target, ReceiptPattern, win32::faAnyFile, true, Tells::Kinds, [&](FolderView::Entry entry) {
        names.push_back(std::move(entry.name));
        return std::string();
    });
    return names;
}

PlannedInstallation PlanInstallation(const FolderPaths& target, const FolderPaths& backup, const StagedContent& staged)
{
    return Planner(target, backup, staged).Plan();
}

std::optional<HeldEntry> FirstEntryThatCannotMove(const InstallationPlan& plan)
{
    for (const std::uint32_t step : plan.usersSteps) {
        const WideString entry = plan.plan.EntryOf(plan.plan.Steps()[step]);
        if (!win32::CanMoveNow(entry)) return HeldEntry{step, {entry, win32::GetLastError()}};
    }
    for (const InstallationPlan::EntryInside& inside : plan.usersEntriesInside) {
        if (!win32::CanMoveNow(inside.path)) return HeldEntry{inside.step, {inside.path, win32::GetLastError()}};
    }
    return std::nullopt;
}
