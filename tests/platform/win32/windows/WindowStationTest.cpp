// The window station on Windows hosts: the interactive one is visible, one made for a service is not, as Windows marks them.
#include "win32/WindowStation.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// A window station of the test's own, not visible as a service's is, made the process's while this lives.
class ServiceLikeStation {
public:
    ServiceLikeStation()
        : own_(::GetProcessWindowStation()),
          station_(::CreateWindowStationW(L"TamborelsUnseen", 0, WINSTA_ALL_ACCESS, nullptr))
    {
        switched_ = station_ != nullptr && ::SetProcessWindowStation(station_);
    }
    ~ServiceLikeStation()
    {
        if (switched_) ::SetProcessWindowStation(own_);
        if (station_ != nullptr) ::CloseWindowStation(station_);
    }
    ServiceLikeStation(const ServiceLikeStation&) = delete;
    ServiceLikeStation& operator=(const ServiceLikeStation&) = delete;

    bool Switched() const { return switched_; }

private:
    HWINSTA own_;
    HWINSTA station_;
    bool switched_ = false;
};

TEST(WindowsWindowStation, TheInteractiveOneIsVisibleAndAServicesIsNot)
{
    EXPECT_TRUE(win32::ProcessWindowStationVisible());
    {
        const ServiceLikeStation service;
        ASSERT_TRUE(service.Switched()) << ::GetLastError();
        EXPECT_FALSE(win32::ProcessWindowStationVisible());
    }
    EXPECT_TRUE(win32::ProcessWindowStationVisible());
}

}  // namespace
