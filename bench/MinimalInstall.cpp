// bench_minimal: the Windows program's file work done in the simplest way Win32 offers, as the
// baseline that the setup is timed and counted against under Wine. It backs up the JPEG files and
// "Masks", and for each archive copies it into an unpacking folder, starts the same tar as the
// setup does (a new console of its own, hidden), moves each entry of the pack's content into the
// target and removes the rest. No checks beyond what the work needs: it runs on a prepared drive.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The names in `folder` matching `pattern`, with whether each is a folder.
struct Listed {
    std::wstring name;
    bool folder;
};

std::vector<Listed> List(const std::wstring& folder, const wchar_t* pattern)
{
    std::vector<Listed> names;
    WIN32_FIND_DATAW data;
    const HANDLE search = ::FindFirstFileExW((folder + L"\\" + pattern).c_str(), FindExInfoBasic, &data,
                                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back({name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (::FindNextFileW(search, &data));
    ::FindClose(search);
    return names;
}

bool Move(const std::wstring& from, const std::wstring& to, DWORD flags)
{
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return true;
    std::fwprintf(stderr, L"bench_minimal: cannot move %ls to %ls (%lu)\n", from.c_str(), to.c_str(), ::GetLastError());
    return false;
}

bool RemoveTree(const std::wstring& path)
{
    for (const Listed& entry : List(path, L"*")) {
        const std::wstring inner = path + L"\\" + entry.name;
        if (!(entry.folder ? RemoveTree(inner) : ::DeleteFileW(inner.c_str()))) return false;
    }
    return ::RemoveDirectoryW(path.c_str());
}

// The JPEG files lying in the target and its "Masks" folder, into the backup folder beside it.
bool BackUp(const std::wstring& target)
{
    const std::wstring backup = target + L"_OLD";
    ::CreateDirectoryW(backup.c_str(), nullptr);
    for (const Listed& file : List(target, L"*.jpg")) {
        if (!file.folder && !Move(target + L"\\" + file.name, backup + L"\\" + file.name, 0)) return false;
    }
    const std::wstring masks = target + L"\\Masks";
    return ::GetFileAttributesW(masks.c_str()) == INVALID_FILE_ATTRIBUTES || Move(masks, backup + L"\\Masks", 0);
}

// `tar xvf <archive>` in `folder`, in a hidden console of its own; its exit code.
DWORD RunTar(const std::wstring& tar, const std::wstring& archive, const std::wstring& folder)
{
    std::wstring line = L"\"" + tar + L"\" xvf \"" + archive + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS,
                          nullptr, folder.c_str(), &startup, &process)) {
        return ~DWORD{0};
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = ~DWORD{0};
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}

bool Install(const std::wstring& setup, const std::wstring& target, const std::wstring& archive,
             const std::wstring& content)
{
    const std::wstring unpacking = target + L"\\.tamborels-unpacking";
    if (!::CreateDirectoryW(unpacking.c_str(), nullptr)) return false;
    if (!::CopyFileW((setup + L"\\" + archive).c_str(), (unpacking + L"\\" + archive).c_str(), TRUE)) return false;
    if (RunTar(setup + L"\\bin\\tar.exe", archive, unpacking) != 0) return false;
    const std::wstring from = unpacking + L"\\" + content;
    for (const Listed& entry : List(from, L"*")) {
        if (!Move(from + L"\\" + entry.name, target + L"\\" + entry.name, MOVEFILE_REPLACE_EXISTING)) return false;
    }
    return RemoveTree(unpacking);
}

}  // namespace

// bench_minimal <setup folder> <target folder> <content folder inside the pack>
int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        std::fwprintf(stderr, L"usage: bench_minimal <setup folder> <target folder> <content folder in the pack>\n");
        return 2;
    }
    const std::wstring setup = argv[1], target = argv[2], content = argv[3];
    if (!BackUp(target)) return 1;
    for (const Listed& archive : List(setup, L"*.tar")) {
        if (!archive.folder && !Install(setup, target, archive.name, content)) {
            std::fwprintf(stderr, L"bench_minimal: %ls was not installed\n", archive.name.c_str());
            return 1;
        }
    }
    return 0;
}
