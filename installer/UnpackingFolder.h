// The setup's own folder inside the target, where one archive is unpacked, away from everything else.
#pragma once

#include "TargetFolder.h"

#include "base/WideString.h"

#include <string>

// A hidden folder inside the target, made fresh for one archive and removed again,
// with everything in it, when the object goes. Nothing already in the target can
// redirect what is unpacked in it, and nothing that is unpacked stays behind.
class UnpackingFolder {
public:
    // The folder's name. Only the setup makes a folder of this name in a target.
    static constexpr const char* Name = ".tamborels-unpacking";

    // Where the folder lies in `target`, in wide form, ending in "\".
    static WideString PathIn(const FolderPaths& target);

    // `target` ends in "\". A folder of this name that an interrupted run left behind
    // goes first.
    explicit UnpackingFolder(const FolderPaths& target);
    ~UnpackingFolder();
    UnpackingFolder(const UnpackingFolder&) = delete;
    UnpackingFolder& operator=(const UnpackingFolder&) = delete;

    // False, with the last error set, when the folder could not be made (something else holds its
    // name): nothing may be unpacked then.
    bool Made() const { return made_; }
    // The folder, ending in "\", in 8-bit and in wide form.
    const std::string& Path() const { return path_; }
    const WideString& PathW() const { return pathW_; }

private:
    std::string path_;
    WideString pathW_;
    bool made_ = false;
};
