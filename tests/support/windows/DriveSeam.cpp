// DriveSeam on Windows hosts: DefineDosDeviceW, which stacks a drive's definitions and takes ours off again.
#include "DriveSeam.h"

#include <windows.h>

#include <string>

namespace testing_support {

namespace {

std::wstring DriveName(char letter) { return {static_cast<wchar_t>(letter), L':'}; }

}  // namespace

DriveSeam::DriveSeam(char letter, const std::optional<std::filesystem::path>& folder) : letter_(letter)
{
    if (folder) {
        ::DefineDosDeviceW(0, DriveName(letter).c_str(), folder->wstring().c_str());
        undo_ = folder->u16string();
    }
}

DriveSeam::~DriveSeam()
{
    if (!undo_) return;
    const std::wstring target(undo_->begin(), undo_->end());
    ::DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, DriveName(letter_).c_str(), target.c_str());
}

}  // namespace testing_support
