// ReadArchive: what the host's tar makes reads whole and as TarHeaders reads it; anything but an uncompressed tar, and any construct tar programs read differently, is refused in order.
#include "archive/ArchiveMembers.h"

#include "Gzip.h"
#include "HostileTar.h"
#include "MemberPrinting.h"
#include "ParamLabel.h"
#include "SystemTar.h"
#include "TempDrive.h"
#include "Wine.h"
#include "Zip.h"

#include "win32/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using archives::Member;
using archives::MemberKind;
using fixtures::PaxRecord;
using fixtures::TarBlocks;
using fixtures::TarHeader;
using fixtures::TarMagic;
using testing_support::PrintTo;

// What a read handed on: the members, and how many bytes of the file.
class Collected : public archives::MemberReader {
public:
    bool Header(const Member& member) override
    {
        members.push_back(member);
        return true;
    }
    void FileBytes(const std::uint8_t*, std::size_t size) override { fileBytes += size; }

    std::vector<Member> members;
    std::uint64_t fileBytes = 0;
};

class ReadArchive : public testing::Test {
protected:
    // Reads the archive `name` of the drive.
    archives::ArchiveRead Read(const std::string& name) { return archives::ReadArchive(drive_.Windows(name), read_); }

    fs::path Host(const std::string& name) const { return drive_.Host(name); }
    const Collected& Handed() const { return read_; }

private:
    testing_support::TempDrive drive_{'T'};
    Collected read_;
};

// One entry of a tree that the host's tar puts into an archive, and whether a ustar header can name it.
struct TreeEntry {
    std::string path;
    MemberKind kind;
    std::string content;  // a file's bytes, or the earlier file a hard link names
    bool fitsUstar;
};

std::vector<TreeEntry> Tree()
{
    const std::string designs = "mx5300alfa/services/tamborels/designs";
    const std::string longName = designs + "/" + std::string(150, 'l') + ".jpg";
    // Past what a ustar prefix and name can split, yet short of MAX_PATH in the drive's staging folder.
    std::string deep = designs;
    for (int i = 0; i < 3; ++i) deep += "/" + std::string(60, static_cast<char>('a' + i));
    return {
        {"mx5300alfa", MemberKind::Folder, {}, true},
        {"mx5300alfa/services", MemberKind::Folder, {}, true},
        {"mx5300alfa/services/tamborels", MemberKind::Folder, {}, true},
        {designs, MemberKind::Folder, {}, true},
        {designs + "/rose.jpg", MemberKind::File, "a rose", true},
        {designs + "/désirée ☃.jpg", MemberKind::File, "a snowman", true},
        {designs + "/rose copy.jpg", MemberKind::HardLink, designs + "/rose.jpg", true},
        {designs + "/empty", MemberKind::Folder, {}, true},
        {longName, MemberKind::File, std::string(3000, 'L'), false},
        {designs + "/long copy.jpg", MemberKind::HardLink, longName, false},
        // Beyond 100 bytes, in names a ustar prefix splits from the rest.
        {designs + "/" + std::string(90, 'p'), MemberKind::Folder, {}, true},
        {designs + "/" + std::string(90, 'p') + "/prefixed.jpg", MemberKind::File, "split", true},
        {deep, MemberKind::Folder, {}, false},
        {deep + "/deep.jpg", MemberKind::File, "deep", false},
    };
}

// The archive `archive` of `entries`, made in their order by the host's tar with `format` from the
// tree they make in the archive's folder. (Under Wine, a folder that tar.exe was started in cannot be
// removed at once, and the drive's own root need not be.)
void MakeWithTar(const fs::path& archive, const std::vector<TreeEntry>& entries, const std::string& format)
{
    const fs::path staging = archive.parent_path();
    std::vector<std::string> arguments = fixtures::CreateArchiveArguments(archive);
    arguments.insert(arguments.begin() + 1, "--format=" + format);
    for (const TreeEntry& entry : entries) {
        const fs::path path = staging / fs::u8path(entry.path);
        switch (entry.kind) {
        case MemberKind::Folder: fs::create_directories(path); break;
        case MemberKind::File: testing_support::WriteFile(path, entry.content); break;
        default: fs::create_hard_link(staging / fs::u8path(entry.content), path); break;
        }
        arguments.push_back(entry.path);
    }
    fixtures::RunTar(arguments, staging);
}

struct FormatCase {
    const char* label;
    const char* format;
};

class ArchiveOfTheHostsTar : public ReadArchive, public testing::WithParamInterface<FormatCase> {};

// Long names in pax records or GNU long names, split ones in a ustar prefix, hard links to short and
// long names, names in UTF-8: libarchive and TarHeaders read them alike, member by member.
TEST_P(ArchiveOfTheHostsTar, ReadsWholeAndAsTarHeadersReadsIt)
{
    const std::string format = GetParam().format;
    std::vector<TreeEntry> entries = Tree();
    if (format == "ustar") std::erase_if(entries, [](const TreeEntry& entry) { return !entry.fitsUstar; });
    // Wine hands tar.exe its arguments in the ANSI code page whatever its manifest says: a name in
    // UTF-8 stays out there (TarHeaders' own tests read such names).
    if (testing_support::UnderWine()) {
        std::erase_if(entries, [](const TreeEntry& entry) {
            return std::any_of(entry.path.begin(), entry.path.end(), [](char c) { return (c & 0x80) != 0; });
        });
    }
    MakeWithTar(Host("pack.tar"), entries, format);

    const archives::ArchiveRead read = Read("pack.tar");

    ASSERT_EQ(read.problem, "");
    EXPECT_EQ(Handed().fileBytes, fs::file_size(Host("pack.tar")));
    std::vector<Member> expected;
    for (const TreeEntry& entry : entries) {
        const WideString path = win32::AnsiToWide(entry.path);
        switch (entry.kind) {
        case MemberKind::Folder: expected.push_back({path + u"/", MemberKind::Folder, 0, {}}); break;
        case MemberKind::File: expected.push_back({path, MemberKind::File, entry.content.size(), {}}); break;
        default: expected.push_back({path, MemberKind::HardLink, 0, win32::AnsiToWide(entry.content)}); break;
        }
    }
    EXPECT_EQ(Handed().members, expected);
}

#if defined(_WIN32)
INSTANTIATE_TEST_SUITE_P(Bsdtar, ArchiveOfTheHostsTar,
                         testing::Values(FormatCase{"pax", "pax"}, FormatCase{"restrictedPax", "paxr"},
                                         FormatCase{"ustar", "ustar"}, FormatCase{"gnu", "gnutar"}),
                         testing_support::NamedByLabel());
#else
INSTANTIATE_TEST_SUITE_P(GnuTar, ArchiveOfTheHostsTar,
                         testing::Values(FormatCase{"gnu", "gnu"}, FormatCase{"pax", "posix"},
                                         FormatCase{"ustar", "ustar"}),
                         testing_support::NamedByLabel());
#endif

// A pack is an uncompressed tar on every host: GNU tar reads gzip where the Windows build's tar.exe
// reads none, and tar.exe reads zip and cpio where GNU tar reads neither.
struct OtherFileCase {
    const char* label;
    void (*write)(const fs::path& archive);
    std::string problem;
};

void AGzippedTar(const fs::path& archive)
{
    fixtures::WriteTar(archive, [](const auto& add) { add(fixtures::TarFile("mx5300alfa/rose.jpg", "a rose")); });
    fixtures::Gzip(archive);
}

void ACutGzippedTar(const fs::path& archive)
{
    AGzippedTar(archive);
    fs::resize_file(archive, 200);
}

void AZip(const fs::path& archive) { fixtures::StoredZip(archive, {{"mx5300alfa/rose.jpg", "a rose"}}); }

// A cpio archive of one file in the "newc" form, which bsdtar reads.
void ACpio(const fs::path& archive)
{
    std::string bytes;
    const auto add = [&](const std::string& name, unsigned mode, const std::string& data) {
        char header[111];
        std::snprintf(header, sizeof header, "070701%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X", 1u, mode, 0u,
                      0u, 1u, 0u, static_cast<unsigned>(data.size()), 0u, 0u, 0u, 0u,
                      static_cast<unsigned>(name.size() + 1), 0u);
        bytes += std::string(header, 110) + name + '\0';
        bytes.append((4 - bytes.size() % 4) % 4, '\0');
        bytes += data;
        bytes.append((4 - bytes.size() % 4) % 4, '\0');
    };
    add("mx5300alfa/rose.jpg", 0100644, "a rose");
    add("TRAILER!!!", 0, "");
    testing_support::WriteFile(archive, bytes);
}

// A compressed stream by its signature, as far as the checks look.
template <const char* Signature, std::size_t Size>
void Starting(const fs::path& archive)
{
    testing_support::WriteFile(archive, std::string(Signature, Size) + std::string(2000, '\x5A'));
}
constexpr char Bzip2[] = "BZh91AY&SY";
constexpr char Xz[] =
    "\xFD"
    "7zXZ\0";
constexpr char Zstd[] = "\x28\xB5\x2F\xFD";

void SevenHundredBytesOfText(const fs::path& archive) { testing_support::WriteFile(archive, std::string(700, 'x')); }

class OtherFile : public ReadArchive, public testing::WithParamInterface<OtherFileCase> {};

TEST_P(OtherFile, IsRefusedWithWhatItIs)
{
    GetParam().write(Host("pack.tar"));

    EXPECT_EQ(Read("pack.tar").problem, GetParam().problem);
    EXPECT_EQ(Handed().members, std::vector<Member>{}) << "nothing of it is handed on";
}

const std::string Uncompressed = ": make it with tar, uncompressed";

INSTANTIATE_TEST_SUITE_P(
    Files, OtherFile,
    testing::Values(OtherFileCase{"gzip", AGzippedTar,
                                  "it is not an uncompressed tar archive but a gzip-compressed file" + Uncompressed},
                    OtherFileCase{"gzipCutOff", ACutGzippedTar,
                                  "it is not an uncompressed tar archive but a gzip-compressed file" + Uncompressed},
                    OtherFileCase{"bzip2", Starting<Bzip2, 10>,
                                  "it is not an uncompressed tar archive but a bzip2-compressed file" + Uncompressed},
                    OtherFileCase{"xz", Starting<Xz, 6>,
                                  "it is not an uncompressed tar archive but a xz-compressed file" + Uncompressed},
                    OtherFileCase{"zstd", Starting<Zstd, 4>,
                                  "it is not an uncompressed tar archive but a zstd-compressed file" + Uncompressed},
                    OtherFileCase{"zip", AZip, "it is not a tar archive but a zip archive" + Uncompressed},
                    OtherFileCase{"cpio", ACpio, "it is not a tar archive but a cpio archive" + Uncompressed},
                    OtherFileCase{"text", SevenHundredBytesOfText,
                                  "it cannot be read whole: Unrecognized archive format"}),
    testing_support::NamedByLabel());

// libarchive stops at the end-of-archive block; the rest of the file is read all the same, so that
// the file's bytes are all handed on and anything but zeros there is known, however far it lies.
TEST_F(ReadArchive, ReadsWhatFollowsTheEndToTheFilesEnd)
{
    TarBlocks blocks;
    blocks.File("mx5300alfa/big.jpg", std::string(300000, 'b')).End().Raw(std::string(1024 * 1024, '\0'));
    blocks.Write(Host("zeros.tar"));
    blocks.Raw("x").Write(Host("byte.tar"));

    const archives::ArchiveRead zeros = Read("zeros.tar");
    EXPECT_EQ(zeros.problem, "");
    EXPECT_EQ(Handed().fileBytes, fs::file_size(Host("zeros.tar")));
    EXPECT_EQ(Read("byte.tar").problem, "it holds bytes after its end, at byte " +
                                            std::to_string(fs::file_size(Host("zeros.tar"))) +
                                            ", which tar programs read differently: nothing but zeros may follow "
                                            "the first zero block");
}

// A refused construct comes where the archive holds it: the members before it are handed on first,
// as libarchive reads them, and nothing after it.
TEST_F(ReadArchive, RefusesAConstructWhereTheArchiveHoldsIt)
{
    TarBlocks()
        .File("mx5300alfa/one.jpg", "one")
        .File("mx5300alfa/two.jpg", "two")
        .Pax(PaxRecord("path", "mx5300alfa/global.jpg"), 'g')
        .File("mx5300alfa/three.jpg", "three")
        .End()
        .Write(Host("pack.tar"));

    EXPECT_EQ(Read("pack.tar").problem,
              "its header at byte 2048 (after its member mx5300alfa/two.jpg) is a pax "
              "global header, which tar programs apply differently: make the archive "
              "without one");
    EXPECT_EQ(Handed().members, (std::vector<Member>{{u"mx5300alfa/one.jpg", MemberKind::File, 3, {}},
                                                     {u"mx5300alfa/two.jpg", MemberKind::File, 3, {}}}));
}

// What TarHeaders lets through and libarchive reads otherwise is refused all the same: a ustar prefix
// that ends in "/" is joined to the name with another "/" by GNU tar, with none by libarchive.
TEST_F(ReadArchive, RefusesAMemberThatLibarchiveReadsOtherwise)
{
    TarBlocks()
        .Add(TarHeader("rose.jpg", '0', 1, {}, TarMagic::Ustar).Put(345, "mx5300alfa/"), "r")
        .End()
        .Write(Host("pack.tar"));

    EXPECT_EQ(Read("pack.tar").problem,
              "tar programs would read it differently: libarchive reads the file "
              "mx5300alfa/rose.jpg (1 bytes) where its headers hold the file "
              "mx5300alfa//rose.jpg (1 bytes)");
    EXPECT_EQ(Handed().members, std::vector<Member>{});
}

// A name that is not UTF-8 is refused on every host: libarchive under Windows makes characters of it
// that tar.exe, skipping the member, never unpacks.
TEST_F(ReadArchive, RefusesANameThatIsNotUtf8OnEveryHost)
{
    TarBlocks().File("mx5300alfa/caf\xE9.jpg", "").End().Write(Host("pack.tar"));

    EXPECT_EQ(Read("pack.tar").problem,
              "its member mx5300alfa/caf\\xE9.jpg has a name that is not UTF-8, which tar "
              "programs read differently: make the archive with names in UTF-8");
}

}  // namespace
