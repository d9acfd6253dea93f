// OpenHandleCount on Windows hosts: this process's entries in the system's handle table. Not
// GetProcessHandleCount, which Wine 8 answers with 0.
#include "OpenHandles.h"

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

extern "C" __declspec(dllimport) LONG NTAPI NtQuerySystemInformation(ULONG informationClass, void* information,
                                                                      ULONG length, ULONG* returned);

namespace testing_support {

namespace {

// NtQuerySystemInformation's extended handle table (class 64, which <winternl.h> does not name): a
// count, then one entry per handle.
constexpr ULONG ExtendedHandleInformation = 64;
constexpr LONG InfoLengthMismatch = static_cast<LONG>(0xC0000004);

struct HandleTableEntry {
    ULONG_PTR object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG attributes;
    ULONG reserved;
};

struct HandleTableHeader {
    ULONG_PTR count;
    ULONG_PTR reserved;
};

}  // namespace

int OpenHandleCount()
{
    std::vector<std::uint64_t> buffer(1 << 13);
    for (;;) {
        const ULONG size = static_cast<ULONG>(buffer.size() * sizeof(buffer[0]));
        ULONG needed = 0;
        const LONG status = ::NtQuerySystemInformation(ExtendedHandleInformation, buffer.data(), size, &needed);
        if (status == InfoLengthMismatch) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0) throw std::runtime_error("cannot read the system's handle table");
        break;
    }
    const auto* header = reinterpret_cast<const HandleTableHeader*>(buffer.data());
    const auto* entries = reinterpret_cast<const HandleTableEntry*>(header + 1);
    const ULONG_PTR self = ::GetCurrentProcessId();
    int count = 0;
    for (ULONG_PTR i = 0; i < header->count; ++i) {
        if (entries[i].processId == self) ++count;
    }
    return count;
}

}  // namespace testing_support
