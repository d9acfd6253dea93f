// The setup's start as its command line asks: attended with the main window, unattended, or the help alone.
#pragma once

#include <string>
#include <vector>

// Runs the setup with the switches `arguments` on the application and windows that the
// entry made, and returns the exit code. Without switches it is the attended setup:
// the main window and its message loop.
int RunSetup(const std::vector<std::string>& arguments);
