// TarHeaders: what tar programs write is read whole however its bytes come, and each construct they read differently is refused with what it is.
#include "archive/TarHeaders.h"

#include "HostileTar.h"
#include "MemberPrinting.h"
#include "ParamLabel.h"

#include "win32/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using archives::Member;
using archives::MemberKind;
using fixtures::PaxRecord;
using fixtures::TarBlocks;
using fixtures::TarHeader;
using fixtures::TarMagic;
using testing_support::PrintTo;

struct Reading {
    std::vector<Member> members;
    std::string problem;
};

// What TarHeaders reads in `bytes`, handed on in pieces of `piece` bytes, each member taken as soon
// as it waits.
Reading Read(const std::string& bytes, std::size_t piece)
{
    archives::TarHeaders headers;
    Reading reading;
    const auto take = [&] {
        while (std::optional<Member> member = headers.Next()) reading.members.push_back(std::move(*member));
    };
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        headers.Add(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, std::min(piece, bytes.size() - at));
        take();
    }
    headers.Finish();
    take();
    reading.problem = headers.Problem();
    return reading;
}

Member File(const std::string& path, std::uint64_t size)
{
    return {win32::AnsiToWide(path), MemberKind::File, size, {}};
}

std::string Repeated(char c, std::size_t count) { return std::string(count, c); }

TEST(TarHeaders, ReadsWhatTarProgramsWriteWholeHoweverItsBytesCome)
{
    const std::string paxPath = "pax/" + Repeated('p', 150) + ".jpg";
    const std::string longName = "gnu/" + Repeated('l', 200) + ".jpg";
    const std::string longTarget = "gnu/" + Repeated('t', 120) + ".jpg";
    TarBlocks blocks;
    blocks.File("first.jpg", "one")
        .Add(TarHeader("folder/", '5'))
        .Add(TarHeader("name.jpg", '0', 3, {}, TarMagic::Ustar).Put(345, "deep/prefix"), "two")
        .Pax(PaxRecord("path", paxPath) + PaxRecord("size", "4") + PaxRecord("mtime", "1700000000.5") +
             PaxRecord("atime", "-1.25") + PaxRecord("ctime", "0") + PaxRecord("uid", "1000") +
             PaxRecord("uname", "désirée") + PaxRecord("SCHILY.xattr.user.note", "café") +
             PaxRecord("LIBARCHIVE.xattr.user.note", "Y2Fmw6k") + PaxRecord("LIBARCHIVE.creationtime", "1") +
             PaxRecord("SCHILY.dev", "2049") + PaxRecord("SCHILY.ino", "77") + PaxRecord("SCHILY.nlink", "1"))
        .Add(TarHeader("PaxHeaders-short", '0', 0, {}, TarMagic::Ustar), "four")
        .LongName(longName + '\0')
        .File(longName.substr(0, 99), "five")
        .Add(TarHeader("hard.jpg", '1', 0, "first.jpg"))
        .LongName(longTarget + '\0', 'K')
        .Add(TarHeader("hard long.jpg", '1', 0, longTarget.substr(0, 99)))
        .Add(TarHeader("link.jpg", '2', 0, "first.jpg"))
        .Add(TarHeader("old.jpg", '\0', 3), "six")
        .File("ünïcødé ☃.jpg", "seven")
        .Pax("")
        .File("after an empty pax header.jpg", "")
        .End()
        .Raw(Repeated('\0', 10240 - blocks.Bytes().size() % 10240));
    const std::vector<Member> expected{
        File("first.jpg", 3),
        {u"folder/", MemberKind::Folder, 0, {}},
        File("deep/prefix/name.jpg", 3),
        File(paxPath, 4),
        File(longName, 4),
        {u"hard.jpg", MemberKind::HardLink, 0, u"first.jpg"},
        {u"hard long.jpg", MemberKind::HardLink, 0, win32::AnsiToWide(longTarget)},
        {u"link.jpg", MemberKind::SymbolicLink, 0, {}},
        File("old.jpg", 3),
        File("ünïcødé ☃.jpg", 5),
        File("after an empty pax header.jpg", 0),
    };
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{511}, std::size_t{512},
                                    std::size_t{513}, std::size_t{4096}, blocks.Bytes().size()}) {
        const Reading reading = Read(blocks.Bytes(), piece);
        EXPECT_EQ(reading.problem, "") << "in pieces of " << piece;
        EXPECT_EQ(reading.members, expected) << "in pieces of " << piece;
    }
}

// An archive that ends at a block without its end-of-archive blocks is one cut off after a whole
// member, as far as anyone can tell: both tar programs would unpack what is left, so it is refused;
// one end block is enough, the second is no more than what tar programs write.
TEST(TarHeaders, AnArchiveWithoutItsEndBlocksIsRefused)
{
    const Reading cut = Read(TarBlocks().File("first.jpg", "one").Bytes(), 512);
    EXPECT_EQ(cut.problem, "it cannot be read whole: it ends after its member first.jpg without the blocks that end an archive");
    EXPECT_EQ(cut.members, std::vector<Member>{File("first.jpg", 3)});
    const Reading oneEndBlock = Read(TarBlocks().File("first.jpg", "one").Raw(std::string(512, '\0')).Bytes(), 512);
    EXPECT_EQ(oneEndBlock.problem, "");
    EXPECT_EQ(oneEndBlock.members, std::vector<Member>{File("first.jpg", 3)});
}

// A case of a construct that tar programs read differently: the bytes that follow a first member,
// first.jpg (whose header and one block of data end at byte 1024), and the refusal.
struct RefusedCase {
    const char* label;
    std::string after;
    std::string problem;
};

TarBlocks FileThen() { return std::move(TarBlocks().File("first.jpg", "one")); }

const std::string Second = "its header at byte 1024 (after its member first.jpg)";
const std::string Pax = "its pax header at byte 1024 (after its member first.jpg) has a record ";
const std::string ReadDifferently = ", which tar programs read differently";
const std::string CannotHold = ", which a pack cannot hold";

// A header whose checksum is the sum of its bytes taken as signed, which old tars wrote: both
// readers take it, GNU tar and libarchive each by its own rules, and neither is the unsigned sum.
TarHeader WithSignedChecksum(TarHeader header)
{
    const std::string block = header.Block();
    int sum = 8 * ' ';
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (i < 148 || i >= 156) sum += static_cast<signed char>(block[i]);
    }
    char field[8];
    std::snprintf(field, sizeof field, "%06o", sum);
    return header.Put(148, std::string(field, 7) + ' ');
}

class RefusedConstruct : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedConstruct, IsRefusedWithWhatItIsAfterTheMembersBeforeIt)
{
    const RefusedCase& c = GetParam();
    const std::string bytes = FileThen().Bytes() + c.after;
    for (const std::size_t piece : {std::size_t{1}, std::size_t{512}, bytes.size()}) {
        const Reading reading = Read(bytes, piece);
        EXPECT_EQ(reading.problem, c.problem) << "in pieces of " << piece;
        EXPECT_EQ(reading.members, std::vector<Member>{File("first.jpg", 3)}) << "in pieces of " << piece;
    }
}

std::string Tail(TarBlocks blocks) { return blocks.Bytes(); }

INSTANTIATE_TEST_SUITE_P(
    PaxRecords, RefusedConstruct,
    testing::Values(
        RefusedCase{"blankBeforeTheLength",
                    Tail(TarBlocks().Pax(" " + PaxRecord("path", "evil.jpg")).File("plain.jpg", "")),
                    Pax + "whose length has a blank or a tab before it" + ReadDifferently},
        RefusedCase{"tabBeforeTheLength",
                    Tail(TarBlocks().Pax("\t" + PaxRecord("path", "evil.jpg")).File("plain.jpg", "")),
                    Pax + "whose length has a blank or a tab before it" + ReadDifferently},
        RefusedCase{"twoBlanksAfterTheLength", Tail(TarBlocks().Pax("18  path=evil.jpg\n").File("plain.jpg", "")),
                    Pax + "whose length is not followed by one blank alone" + ReadDifferently},
        RefusedCase{"aTabAfterTheLength", Tail(TarBlocks().Pax("17\tpath=evil.jpg\n").File("plain.jpg", "")),
                    Pax + "whose length is not followed by one blank alone" + ReadDifferently},
        RefusedCase{"leadingZeros", Tail(TarBlocks().Pax("0019 path=evil.jpg\n").File("plain.jpg", "")),
                    Pax + "whose length has leading zeros" + ReadDifferently},
        RefusedCase{"aLengthShortOfTheRecord", Tail(TarBlocks().Pax("16 path=evil.jpg\n").File("plain.jpg", "")),
                    Pax + "whose length is not its record's length" + ReadDifferently},
        RefusedCase{"aLengthPastTheRecord",
                    Tail(TarBlocks().Pax("19 path=evil.jpg\n" + PaxRecord("mtime", "1")).File("plain.jpg", "")),
                    Pax + "whose length is not its record's length" + ReadDifferently},
        RefusedCase{"noFinalNewline", Tail(TarBlocks().Pax("18 path=evil.jpgx").File("plain.jpg", "")),
                    Pax + "without its final newline" + ReadDifferently},
        RefusedCase{"noEqualsSign", Tail(TarBlocks().Pax("7 path\n").File("plain.jpg", "")),
                    Pax + "without a key and \"=\"" + ReadDifferently},
        RefusedCase{"noKey", Tail(TarBlocks().Pax(PaxRecord("", "evil.jpg")).File("plain.jpg", "")),
                    Pax + "without a key and \"=\"" + ReadDifferently},
        RefusedCase{"recordsThatDoNotFillTheHeader",
                    Tail(TarBlocks().Pax(PaxRecord("path", "evil.jpg") + Repeated('\0', 3)).File("plain.jpg", "")),
                    "its pax header at byte 1024 (after its member first.jpg) holds bytes that are no record where "
                    "its records should fill it" +
                        ReadDifferently},
        RefusedCase{
            "aKeyTwice",
            Tail(TarBlocks().Pax(PaxRecord("path", "one.jpg") + PaxRecord("path", "two.jpg")).File("plain.jpg", "")),
            Pax + "of the key path a second time" + ReadDifferently},
        RefusedCase{"aPathThatIsNotUtf8", Tail(TarBlocks().Pax(PaxRecord("path", "caf\xE9.jpg")).File("plain.jpg", "")),
                    Pax + "whose value of path is not UTF-8" + ReadDifferently},
        RefusedCase{"anEmptyPath", Tail(TarBlocks().Pax(PaxRecord("path", "")).File("plain.jpg", "")),
                    Pax + "whose value of path is empty or holds a NUL" + ReadDifferently},
        RefusedCase{"aPathWithANul",
                    Tail(TarBlocks().Pax(PaxRecord("path", std::string("evil\0.jpg", 9))).File("plain.jpg", "")),
                    Pax + "whose value of path is empty or holds a NUL" + ReadDifferently},
        RefusedCase{"aSizeWithASign", Tail(TarBlocks().Pax(PaxRecord("size", "+0")).File("plain.jpg", "")),
                    Pax + "whose value of size is not a plain decimal number" + ReadDifferently},
        RefusedCase{"aSizeWithLeadingZeros", Tail(TarBlocks().Pax(PaxRecord("size", "00")).File("plain.jpg", "")),
                    Pax + "whose value of size is not a plain decimal number" + ReadDifferently},
        RefusedCase{"aTimeWithoutItsFraction", Tail(TarBlocks().Pax(PaxRecord("mtime", "1.")).File("plain.jpg", "")),
                    Pax + "whose value of mtime is not a plain decimal number" + ReadDifferently}),
    testing_support::NamedByLabel());

// The keys that tar programs take each in their own way, or one of them not at all.
std::string RefusedKey(const char* key)
{
    return Pax + "of the key " + key +
           ", which tar programs read differently or not at all: make the archive with "
           "pax keys of names, sizes, times and owners alone";
}

INSTANTIATE_TEST_SUITE_P(
    PaxKeys, RefusedConstruct,
    testing::Values(
        RefusedCase{"gnuSparse", Tail(TarBlocks().Pax(PaxRecord("GNU.sparse.major", "1")).File("plain.jpg", "")),
                    RefusedKey("GNU.sparse.major")},
        RefusedCase{"gnuSparseName",
                    Tail(TarBlocks().Pax(PaxRecord("GNU.sparse.name", "evil.jpg")).File("plain.jpg", "")),
                    RefusedKey("GNU.sparse.name")},
        RefusedCase{"hdrcharset", Tail(TarBlocks().Pax(PaxRecord("hdrcharset", "BINARY")).File("plain.jpg", "")),
                    RefusedKey("hdrcharset")},
        RefusedCase{"charset",
                    Tail(TarBlocks().Pax(PaxRecord("charset", "ISO-IR 10646 2000 UTF-8")).File("plain.jpg", "")),
                    RefusedKey("charset")},
        RefusedCase{"fileFlags", Tail(TarBlocks().Pax(PaxRecord("SCHILY.fflags", "uchg")).File("plain.jpg", "")),
                    RefusedKey("SCHILY.fflags")},
        RefusedCase{"aBareAttributePrefix",
                    Tail(TarBlocks().Pax(PaxRecord("SCHILY.xattr.", "x")).File("plain.jpg", "")),
                    RefusedKey("SCHILY.xattr.")},
        RefusedCase{"aKeyInAnotherCase", Tail(TarBlocks().Pax(PaxRecord("PATH", "evil.jpg")).File("plain.jpg", "")),
                    RefusedKey("PATH")}),
    testing_support::NamedByLabel());

const std::string FollowsAnother =
    " follows another kind of extension for the same member, which tar programs apply differently";
const std::string SecondOfItsKind =
    " is the second of its kind for the same member, which tar programs apply differently";

INSTANTIATE_TEST_SUITE_P(
    Extensions, RefusedConstruct,
    testing::Values(
        RefusedCase{
            "aGlobalHeader", Tail(TarBlocks().Pax(PaxRecord("path", "global.jpg"), 'g').File("plain.jpg", "")),
            Second + " is a pax global header, which tar programs apply differently: make the archive without one"},
        RefusedCase{"aLongNameThenAPaxHeader",
                    Tail(TarBlocks()
                             .LongName(std::string("long.jpg\0", 9))
                             .Pax(PaxRecord("path", "pax.jpg"))
                             .File("plain.jpg", "")),
                    "its pax header at byte 2048 (after its member first.jpg)" + FollowsAnother},
        RefusedCase{"aPaxHeaderThenALongName",
                    Tail(TarBlocks()
                             .Pax(PaxRecord("path", "pax.jpg"))
                             .LongName(std::string("long.jpg\0", 9))
                             .File("plain.jpg", "")),
                    "its GNU long name at byte 2048 (after its member first.jpg)" + FollowsAnother},
        RefusedCase{"aLongLinkThenAPaxHeader",
                    Tail(TarBlocks()
                             .LongName(std::string("first.jpg\0", 10), 'K')
                             .Pax(PaxRecord("mtime", "1"))
                             .Add(TarHeader("hard.jpg", '1', 0, "first.jpg"))),
                    "its pax header at byte 2048 (after its member first.jpg)" + FollowsAnother},
        RefusedCase{"twoLongNames",
                    Tail(TarBlocks()
                             .LongName(std::string("one.jpg\0", 8))
                             .LongName(std::string("two.jpg\0", 8))
                             .File("plain.jpg", "")),
                    "its GNU long name at byte 2048 (after its member first.jpg)" + SecondOfItsKind},
        RefusedCase{
            "twoPaxHeaders",
            Tail(TarBlocks().Pax(PaxRecord("path", "one.jpg")).Pax(PaxRecord("path", "two.jpg")).File("plain.jpg", "")),
            "its pax header at byte 2048 (after its member first.jpg)" + SecondOfItsKind},
        RefusedCase{"aLongNameWithANulBeforeItsEnd",
                    Tail(TarBlocks().LongName(std::string("long\0name.jpg\0", 14)).File("plain.jpg", "")),
                    "its GNU long name at byte 1024 (after its member first.jpg) has a NUL before its end, where tar "
                    "programs end it differently"},
        RefusedCase{"anEmptyLongName", Tail(TarBlocks().LongName(std::string(1, '\0')).File("plain.jpg", "")),
                    "its GNU long name at byte 1024 (after its member first.jpg) is empty"},
        RefusedCase{"aPaxHeaderLargerThanLibarchiveReads",
                    Tail(TarBlocks().Pax(Repeated('x', 1024 * 1024 + 1)).File("plain.jpg", "")),
                    "its pax header at byte 1024 (after its member first.jpg) holds 1048577 bytes, more than "
                    "libarchive reads"},
        RefusedCase{"anExtensionBeforeTheEnd", Tail(TarBlocks().Pax(PaxRecord("path", "lost.jpg")).End()),
                    "its end-of-archive block at byte 2048 (after its member first.jpg) follows an extension header "
                    "with no member"},
        RefusedCase{"anExtensionAtTheFilesEnd", Tail(TarBlocks().LongName(std::string("lost.jpg\0", 9))),
                    "its extension header at byte 1024 (after its member first.jpg) has no member after it"}),
    testing_support::NamedByLabel());

// A header whose field `field` holds no plain octal number.
std::string NotOctal(const char* field)
{
    return Second + " holds a number that is not plain octal in its " + field + " field" + ReadDifferently;
}

INSTANTIATE_TEST_SUITE_P(
    Headers, RefusedConstruct,
    testing::Values(
        RefusedCase{"gnuMagicWithAPrefix", Tail(TarBlocks().Add(TarHeader("name.jpg", '0').Put(345, "evil"))),
                    Second + " has the GNU magic and bytes where ustar keeps its prefix" + ReadDifferently},
        RefusedCase{"gnuMagicWithAByteAtTheEndOfThePrefixArea",
                    Tail(TarBlocks().Add(TarHeader("name.jpg", '0').Put(499, "\x01"))),
                    Second + " has the GNU magic and bytes where ustar keeps its prefix" + ReadDifferently},
        RefusedCase{"noMagic", Tail(TarBlocks().Add(TarHeader("name.jpg", '0').Put(257, std::string(8, '\0')))),
                    Second + " has neither the ustar nor the GNU magic (an old tar's header, or no header)" +
                        ReadDifferently + ": make the archive with GNU tar or bsdtar"},
        RefusedCase{"ustarMagicWithAnotherVersion",
                    Tail(TarBlocks().Add(TarHeader("name.jpg", '0').Put(257, std::string("ustar\0  ", 8)))),
                    Second + " has neither the ustar nor the GNU magic (an old tar's header, or no header)" +
                        ReadDifferently + ": make the archive with GNU tar or bsdtar"},
        RefusedCase{"aWrongChecksum",
                    Tail(TarBlocks().Add(TarHeader("name.jpg", '0').Put(148, std::string("0001234\0", 8)))),
                    Second + " has a wrong checksum: it is damaged"},
        RefusedCase{"aChecksumOfSignedBytes",
                    Tail(TarBlocks().Add(WithSignedChecksum(TarHeader("caf\xC3\xA9.jpg", '0')))),
                    Second + " has a wrong checksum: it is damaged"},
        RefusedCase{"aChecksumInHexadecimal",
                    Tail(TarBlocks().Add(TarHeader("name.jpg", '0').Put(148, std::string("00012a4\0", 8)))),
                    Second + " has a wrong checksum: it is damaged"},
        RefusedCase{
            "aSizeInBase256",
            Tail(TarBlocks().Add(TarHeader("name.jpg", '0').Put(124, std::string("\x80\0\0\0\0\0\0\0\0\0\0\x01", 12)),
                                 "x")),
            NotOctal("size")},
        RefusedCase{"aModeWithATab",
                    Tail(TarBlocks().Add(TarHeader("name.jpg", '0').Put(100, std::string("\t000644\0", 8)))),
                    NotOctal("mode")},
        RefusedCase{"aUidThatFillsItsField", Tail(TarBlocks().Add(TarHeader("name.jpg", '0').Put(108, "00000000"))),
                    NotOctal("uid")},
        RefusedCase{"anEmptyGid", Tail(TarBlocks().Add(TarHeader("name.jpg", '0').Put(116, std::string(8, '\0')))),
                    NotOctal("gid")},
        RefusedCase{"aTimeAfterANul",
                    Tail(TarBlocks().Add(TarHeader("name.jpg", '0')
                                             .Put(136, std::string("\0"
                                                                   "1234567012\0",
                                                                   12)))),
                    NotOctal("mtime")},
        RefusedCase{"aDeviceNumberThatIsNoNumber",
                    Tail(TarBlocks().Add(TarHeader("name.jpg", '0').Put(329, std::string("abc\0\0\0\0\0", 8)))),
                    NotOctal("devmajor")},
        RefusedCase{"aMemberWithoutAName", Tail(TarBlocks().Add(TarHeader("", '0'))),
                    Second + " is a member without a name"}),
    testing_support::NamedByLabel());

std::string OfType(char type) { return Tail(TarBlocks().Add(TarHeader("odd", type))); }

INSTANTIATE_TEST_SUITE_P(
    Types, RefusedConstruct,
    testing::Values(RefusedCase{"sparse", OfType('S'), "its member odd is a GNU sparse file" + CannotHold},
                    RefusedCase{"contiguous", OfType('7'), "its member odd is a contiguous file" + CannotHold},
                    RefusedCase{"characterDevice", OfType('3'), "its member odd is a character device" + CannotHold},
                    RefusedCase{"blockDevice", OfType('4'), "its member odd is a block device" + CannotHold},
                    RefusedCase{"fifo", OfType('6'), "its member odd is a FIFO" + CannotHold},
                    RefusedCase{"volumeLabel", OfType('V'), "its member odd is a GNU volume label" + CannotHold},
                    RefusedCase{"multiVolume", OfType('M'),
                                "its member odd is a GNU multi-volume continuation" + CannotHold},
                    RefusedCase{"oldLongNames", OfType('N'), "its member odd is a GNU old long name" + CannotHold},
                    RefusedCase{"folderListing", OfType('D'), "its member odd is a GNU folder listing" + CannotHold},
                    RefusedCase{"unknown", OfType('Z'), "its member odd is an entry of type Z" + CannotHold}),
    testing_support::NamedByLabel());

INSTANTIATE_TEST_SUITE_P(
    Members, RefusedConstruct,
    testing::Values(
        RefusedCase{"aFileNamedAsAFolder", Tail(TarBlocks().File("folder/", "")),
                    "its member folder/ is no folder but its name ends in \"/\", which tar programs each make a folder "
                    "of in their own way"},
        RefusedCase{"anOldFileNamedAsAFolder", Tail(TarBlocks().Add(TarHeader("folder/", '\0'))),
                    "its member folder/ is no folder but its name ends in \"/\", which tar programs each make a folder "
                    "of in their own way"},
        RefusedCase{"aHardLinkWithData", Tail(TarBlocks().Add(TarHeader("copy.jpg", '1', 3, "first.jpg"), "abc")),
                    "its member copy.jpg is a link with 3 bytes of data" + ReadDifferently},
        RefusedCase{"aFolderWithDataByItsPaxSize",
                    Tail(TarBlocks().Pax(PaxRecord("size", "5")).Add(TarHeader("folder/", '5'), "abcde")),
                    "its member folder/ is a folder with 5 bytes of data" + ReadDifferently},
        RefusedCase{"aLinkTargetOnAFile",
                    Tail(TarBlocks().LongName(std::string("first.jpg\0", 10), 'K').File("name.jpg", "")),
                    "its member name.jpg is no link but has a link target" + ReadDifferently},
        RefusedCase{"aHardLinkWithoutATarget", Tail(TarBlocks().Add(TarHeader("copy.jpg", '1'))),
                    "its member copy.jpg is a link without a target" + ReadDifferently},
        RefusedCase{"aNameThatIsNotUtf8", Tail(TarBlocks().File("caf\xE9.jpg", "")),
                    "its member caf\\xE9.jpg has a name that is not UTF-8" + ReadDifferently +
                        ": make the archive with names in UTF-8"},
        RefusedCase{"aLongNameThatIsNotUtf8",
                    Tail(TarBlocks().LongName("caf\xC3\x28.jpg" + std::string(1, '\0')).File("plain.jpg", "")),
                    "its member caf\\xC3(.jpg has a name that is not UTF-8" + ReadDifferently +
                        ": make the archive with names in UTF-8"},
        RefusedCase{"anOverlongSlash",
                    Tail(TarBlocks().File("up\xC0\xAF"
                                          "evil.jpg",
                                          "")),
                    "its member up\\xC0\\xAFevil.jpg has a name that is not UTF-8" + ReadDifferently +
                        ": make the archive with names in UTF-8"},
        RefusedCase{"aLinkTargetThatIsNotUtf8", Tail(TarBlocks().Add(TarHeader("copy.jpg", '1', 0, "caf\xE9.jpg"))),
                    "its member copy.jpg has a link target that is not UTF-8" + ReadDifferently},
        RefusedCase{"aControlCharacterShownAsItsNumber", Tail(TarBlocks().File("new\nline/", "")),
                    "its member new\\x0Aline/ is no folder but its name ends in \"/\", which tar programs each make a "
                    "folder of in their own way"}),
    testing_support::NamedByLabel());

// A stream cut off in a member's data ends after that member's header, which was read whole.
TEST(TarHeaders, AStreamCutInAMembersDataIsRefusedAfterThatMember)
{
    const std::string bytes = FileThen().Add(TarHeader("big.jpg", '0', 1000), Repeated('b', 1000)).Bytes();
    const Reading reading = Read(bytes.substr(0, 2000), 512);
    EXPECT_EQ(reading.problem, "it cannot be read whole: it ends inside the data of its member big.jpg");
    EXPECT_EQ(reading.members, (std::vector<Member>{File("first.jpg", 3), File("big.jpg", 1000)}));
}

const std::string AfterTheEnd =
    ", which tar programs read differently: nothing but zeros may follow the first zero block";

INSTANTIATE_TEST_SUITE_P(
    Ends, RefusedConstruct,
    testing::Values(
        RefusedCase{"aByteAfterTheEndBlocks", Tail(TarBlocks().End().Raw("x")),
                    "it holds bytes after its end, at byte 2048" + AfterTheEnd},
        RefusedCase{"aByteInTheSecondEndBlock", Tail(TarBlocks().Raw(Repeated('\0', 700) + "x")),
                    "it holds bytes after its end, at byte 1724" + AfterTheEnd},
        RefusedCase{"aMemberAfterOneZeroBlock", Tail(TarBlocks().Raw(Repeated('\0', 512)).File("hidden.jpg", "")),
                    "it holds bytes after its end, at byte 1536" + AfterTheEnd},
        RefusedCase{"cutInAHeader", Repeated('\0', 100),
                    "it cannot be read whole: it ends inside its header at byte 1024 (after its member first.jpg)"},
        RefusedCase{"cutInAPaxHeader", TarBlocks().Pax(PaxRecord("path", "lost.jpg")).Bytes().substr(0, 520),
                    "it cannot be read whole: it ends inside its header at byte 1024 (after its member first.jpg)"}),
    testing_support::NamedByLabel());

}  // namespace
