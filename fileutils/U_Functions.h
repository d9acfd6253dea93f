// Batch file helpers: collecting the files that match a pattern, and moving listed files elsewhere.
#pragma once

#include "tnt/TntClasses.h"
#include "base/WideString.h"

// Clears `Attributes` bits of the file; false when they cannot be read or written.
bool ClearFileAttributes(const WideString& FileName, int Attributes);

// Appends to `List` the files of `Folder` that match the one pattern `Mask`
// (hidden and system files never), by full path or, directly in the folder,
// by bare name (`NamesOnly`); with `Recurse` also those of every sub-folder
// that is neither hidden, system nor a link, always by full path. With
// `StopAtFirst` nothing is added and the result is 1 as soon as a file
// matches. Otherwise the result is the list's count after the call.
int CollectFiles(const WideString& Folder, TTntStringList* List, const WideString& Mask, bool Recurse,
                 bool StopAtFirst, bool NamesOnly);

// Moves each listed file from `SourceFolder` to the same place relative to
// `TargetFolder`, creating folders on demand. A file whose move fails is, with
// `Replace`, put in place of the target file in one step, so the old target is
// never lost; the result counts those files. Stops at the first target folder
// that cannot be created.
int MoveListedFiles(const WideString& SourceFolder, const WideString& TargetFolder, const TTntStringList* List,
                    bool Replace);
