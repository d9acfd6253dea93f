// ModesEnforced on Linux hosts: capget and capset on the calling thread alone, as Linux keeps capabilities per thread.
#include "posix/ModesEnforced.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

namespace {

struct Capabilities {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
};

Capabilities OfThisThread()
{
    Capabilities capabilities;
    if (::syscall(SYS_capget, &capabilities.header, capabilities.data) != 0) throw std::runtime_error("capget");
    return capabilities;
}

bool SetForThisThread(Capabilities& capabilities)
{
    return ::syscall(SYS_capset, &capabilities.header, capabilities.data) == 0;
}

}  // namespace

ModesEnforced::ModesEnforced()
{
    Capabilities capabilities = OfThisThread();
    for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i) effective_[i] = capabilities.data[i].effective;
    capabilities.data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    if (!SetForThisThread(capabilities)) throw std::runtime_error("capset");
}

// Raising an effective capability within the permitted set, which stayed whole, is never refused.
ModesEnforced::~ModesEnforced()
{
    Capabilities capabilities;
    if (::syscall(SYS_capget, &capabilities.header, capabilities.data) != 0) return;
    for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i) capabilities.data[i].effective = effective_[i];
    SetForThisThread(capabilities);
}

}  // namespace testing_support
