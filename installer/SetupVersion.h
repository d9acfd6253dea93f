// The setup's version, as the install log's first line names it; the same as the project's VERSION
// in CMakeLists.txt and the version in tamborels-setup.manifest.
#pragma once

inline constexpr const char* SetupVersion = "2.0";
