// The manifests of the shipped programs, read back from their resources as Windows reads them: the setup's and tar.exe's.
#include "BesideProgram.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The manifest resource (RT_MANIFEST, 1) of the program `name` beside the test program.
std::string ManifestOf(const wchar_t* name)
{
    // Loaded as data, the program's resources can be read without running any of its code.
    const HMODULE program = ::LoadLibraryExW(testing_support::BesideProgram(name).c_str(), nullptr,
                                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // An empty string stands for a program that cannot be loaded as well as for one with no
    // manifest; the tests assert on it first.
    if (program == nullptr) return {};
    std::string manifest;
    if (const HRSRC found = ::FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        if (const HGLOBAL loaded = ::LoadResource(program, found)) {
            // The bytes are copied because the locked pointer is good only until FreeLibrary.
            manifest.assign(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(program, found));
        }
    }
    ::FreeLibrary(program);
    return manifest;
}

// A plain text search, not an XML parse: spacing, quotes and attribute order must match exactly.
bool Holds(const std::string& manifest, const std::string& part) { return manifest.find(part) != std::string::npos; }

TEST(Manifests, TheSetupRunsAsItsUserOnTheWindowsItKnowsInUtf8WithLongPaths)
{
    const std::string manifest = ManifestOf(L"tamborels-setup.exe");
    ASSERT_FALSE(manifest.empty()) << "no manifest in tamborels-setup.exe";
    EXPECT_TRUE(Holds(manifest, "<requestedExecutionLevel level=\"asInvoker\"")) << manifest;
    // Each id is expected on its own, so a failure prints the one that is absent.
    for (const char* windows : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                                "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        EXPECT_TRUE(Holds(manifest, std::string("<supportedOS Id=\"") + windows + "\"/>")) << windows;
    }
    // Starting at the closing bracket of the opening tag lets that tag carry attributes, such as a
    // namespace.
    EXPECT_TRUE(Holds(manifest, ">UTF-8</activeCodePage>")) << manifest;
    EXPECT_TRUE(Holds(manifest, ">true</longPathAware>")) << manifest;
}

TEST(Manifests, TarReadsItsCommandLineInUtf8AndReachesLongPaths)
{
    // The same two settings as in the setup's manifest, checked separately because tar.exe carries
    // its own.
    const std::string manifest = ManifestOf(L"tar.exe");
    ASSERT_FALSE(manifest.empty()) << "no manifest in tar.exe";
    EXPECT_TRUE(Holds(manifest, ">UTF-8</activeCodePage>")) << manifest;
    EXPECT_TRUE(Holds(manifest, ">true</longPathAware>")) << manifest;
}

}  // namespace
