// The window classes of the Win32 driver's own windows, registered alike.
#pragma once

#include <windows.h>

namespace vcl::win32gui {

// Registers the class `name` of this program's windows with `procedure`, the arrow cursor and the
// background of a dialog's face. False when the system refused it.
inline bool RegisterWindowClass(const wchar_t* name, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW, in its wide form
    windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = name;
    return ::RegisterClassExW(&windowClass) != 0;
}

}  // namespace vcl::win32gui
