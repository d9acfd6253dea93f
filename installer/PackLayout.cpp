// The content folders of each layout, and tar's program, arguments and command line.
#include "PackLayout.h"

#include "win32/CommandLine.h"

std::vector<const char16_t*> ContentFoldersOf(bool libraryLayout)
{
    std::vector<const char16_t*> folders{u"mx5300alfa", u"services", u"tamborels"};
    if (libraryLayout) folders.push_back(u"designs");
    return folders;
}

WideString ContentFolderOf(bool libraryLayout)
{
    WideString path;
    for (const char16_t* folder : ContentFoldersOf(libraryLayout)) path += WideString(folder) + u"\\";
    return path;
}

std::string TarProgramOf(const std::string& setupFolder) { return setupFolder + "bin\\tar"; }

std::vector<std::string> TarArguments(const std::string& archive) { return {"xvf", archive}; }

std::string TarCommandLine(const std::string& setupFolder, const std::string& archive)
{
    // Appended piece by piece: GCC 12 takes "\"" + std::string for an overlapping copy and warns.
    std::string line = "\"";
    line += TarProgramOf(setupFolder);
    line += "\" xvf ";
    line += win32::QuoteArgument(archive);
    return line;
}
