// What GNU tar itself makes of constructs that the checks refuse: another member than the one the header names, which libarchive reads.
#include "archive/ArchiveMembers.h"

#include "HostileTar.h"
#include "ParamLabel.h"
#include "TarListing.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fixtures::PaxRecord;
using fixtures::TarBlocks;
using testing_support::PrintTo;

// A pax record of `key` and `value` whose length has `before` in front of it and `after` behind it,
// counted into the length as GNU tar counts it, from the record's first byte.
std::string RecordWithBlanks(const std::string& before, const std::string& after, const std::string& key,
                             const std::string& value)
{
    const std::string body = after + " " + key + "=" + value + "\n";
    std::size_t length = before.size() + body.size() + 1;
    while (before.size() + std::to_string(length).size() + body.size() != length) ++length;
    return before + std::to_string(length) + body;
}

// Each case's member is named mx5300alfa/plain.jpg in its header, which libarchive reads there
// (and bsdtar unpacks), or, after a GNU long name, that name; GNU tar reads `gnuReads`.
struct GnuReadingCase {
    const char* label;
    std::string archive;
    std::string gnuReads;
};

class GnuTarReading : public testing::TestWithParam<GnuReadingCase> {};

TEST_P(GnuTarReading, ListsAnotherMemberThanTheHeaderNamesAndTheChecksRefuseIt)
{
    const testing_support::TempDrive drive('T');
    const GnuReadingCase& c = GetParam();
    testing_support::WriteFile(drive.Host("pack.tar"), c.archive);

    EXPECT_EQ(fixtures::ListTar(drive.Host("pack.tar")), c.gnuReads + "\n");

    struct : archives::MemberReader {
        bool Header(const archives::Member&) override { return true; }
    } reader;
    EXPECT_NE(archives::ReadArchive(drive.Windows("pack.tar"), reader).problem, "");
}

std::string WithPax(const std::string& records)
{
    return TarBlocks().Pax(records).File("mx5300alfa/plain.jpg", "").End().Bytes();
}

const std::string Evil = "mx5300alfa/evil.jpg";

INSTANTIATE_TEST_SUITE_P(
    Constructs, GnuTarReading,
    testing::Values(GnuReadingCase{"aBlankBeforeAPaxLength", WithPax(RecordWithBlanks(" ", "", "path", Evil)), Evil},
                    GnuReadingCase{"aTabBeforeAPaxLength", WithPax(RecordWithBlanks("\t", "", "path", Evil)), Evil},
                    GnuReadingCase{"twoBlanksAfterAPaxLength", WithPax(RecordWithBlanks("", " ", "path", Evil)), Evil},
                    GnuReadingCase{
                        "aGlobalHeaderWithAPath",
                        TarBlocks().Pax(PaxRecord("path", Evil), 'g').File("mx5300alfa/plain.jpg", "").End().Bytes(),
                        Evil},
                    GnuReadingCase{"aLongNameThenAPaxPath",
                                   TarBlocks()
                                       .LongName("mx5300alfa/long.jpg" + std::string(1, '\0'))
                                       .Pax(PaxRecord("path", Evil))
                                       .File("mx5300alfa/plain.jpg", "")
                                       .End()
                                       .Bytes(),
                                   Evil}),
    testing_support::NamedByLabel());

}  // namespace
