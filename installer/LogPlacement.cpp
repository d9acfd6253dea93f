// LogPlacementProblem: the log's folder and those above it, compared with what the run moves.
#include "LogPlacement.h"

#include "UnpackingFolder.h"

#include "tnt/TntSysUtils.h"
#include "win32/CodePage.h"
#include "win32/FileIdentity.h"

#include <optional>

namespace {

// Deeper than any folder a path can name.
constexpr int MaxLevels = 4096;

bool IsJpegName(const WideString& name)
{
    return name.size() > 4 && WideSameText(name.substr(name.size() - 4), u".jpg");
}

std::string Problem(const std::string& log, const std::string& where)
{
    return "The install log " + log + " lies " + where +
           ". Choose a log outside the target's \"Masks\" folder and JPEG files. Nothing was installed.";
}

}  // namespace

std::string LogPlacementProblem(const std::string& log, const std::string& target)
{
    const WideString logW = win32::AnsiToWide(log);
    const WideString targetW = win32::AnsiToWide(target);
    const std::size_t cut = logW.find_last_of(u"\\/");
    const WideString name = cut == WideString::npos ? logW : logW.substr(cut + 1);
    // The log's folder, ending in a separator; each folder above it is the one below followed
    // by "..", which every host resolves in the path's text, as Windows does.
    WideString folder = cut == WideString::npos ? WideString(u".\\") : logW.substr(0, cut + 1);

    const auto targetFolder = win32::GetFileIdentityW(targetW);
    const auto masks = win32::GetFileIdentityW(targetW + u"Masks");
    const auto unpacking = win32::GetFileIdentityW(targetW + win32::AnsiToWide(UnpackingFolder::Name));
    std::optional<win32::FileIdentity> below;
    for (int level = 0; level < MaxLevels; ++level, folder += u"..\\") {
        const auto here = win32::GetFileIdentityW(folder);
        // A root is its own parent: there is nothing above it.
        if (!here || here == below) break;
        if (level == 0 && here == targetFolder && IsJpegName(name)) {
            return Problem(log, "among the JPEG files of " + target + ", which the setup moves into the backup folder");
        }
        if (here == masks) return Problem(log, "in the folder " + target + "Masks, which the setup moves into the backup folder");
        if (here == unpacking) {
            return Problem(log, std::string("in the setup's own folder ") + target + UnpackingFolder::Name +
                                    ", which the setup removes");
        }
        below = here;
    }
    return {};
}
