// WriteJournal and ReadJournal: one step a line, in UTF-16, which holds every name the file services give.
#include "Journal.h"

#include "MemberNames.h"

#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/FileContent.h"
#include "win32/FileOperations.h"
#include "win32/LastError.h"
#include "win32/OutputFile.h"

#include <charconv>
#include <memory>

namespace {

constexpr char16_t Header[] = u"Tamborels V2 Setup journal 1";
constexpr char16_t End[] = u"end";
constexpr char16_t Field = u'\t';
constexpr char16_t Line = u'\n';
// The journal goes to the disk in pieces of this many bytes.
constexpr std::size_t WriteBlock = 256 * 1024;

// What each step's line begins with.
constexpr char16_t LetterOf(CommitStep::Kind kind)
{
    switch (kind) {
    case CommitStep::Kind::MakeFolder: return u'M';
    case CommitStep::Kind::Rename: return u'R';
    case CommitStep::Kind::RemoveFolder: return u'X';
    case CommitStep::Kind::Pause: return u'P';
    }
    return u'?';
}

// The journal's text, written to its file a block at a time as it grows.
class JournalText {
public:
    explicit JournalText(win32::OutputFile& file) : file_(file) {}

    JournalText& operator<<(std::u16string_view text)
    {
        text_ += text;
        return *this;
    }
    JournalText& operator<<(char16_t unit)
    {
        text_ += unit;
        return *this;
    }
    JournalText& operator<<(std::uint64_t number)
    {
        for (const char digit : std::to_string(number)) text_ += static_cast<char16_t>(digit);
        return *this;
    }
    // Ends a line; false once a write failed.
    bool EndLine()
    {
        text_ += Line;
        return text_.size() * sizeof(char16_t) < WriteBlock || Flush();
    }
    bool Flush()
    {
        // UTF-16 in the order of the bytes of this machine: the journal is read back where it was written.
        const std::string_view bytes(reinterpret_cast<const char*>(text_.data()), text_.size() * sizeof(char16_t));
        const bool written = file_.Write(bytes);
        text_.clear();
        return written;
    }

private:
    win32::OutputFile& file_;
    std::u16string text_;
};

bool WriteSteps(const CommitPlan& plan, const WideString& base, win32::OutputFile& file)
{
    JournalText text(file);
    text << std::u16string_view(Header);
    if (!text.EndLine()) return false;
    for (const WideString& folder : plan.Folders()) {
        text << u'F' << Field << std::u16string_view(folder).substr(base.size());
        if (!text.EndLine()) return false;
    }
    for (const CommitStep& step : plan.Steps()) {
        text << LetterOf(step.kind);
        if (step.kind != CommitStep::Kind::Pause) text << Field << std::uint64_t{step.folder} << Field << plan.NameOf(step.name);
        if (step.kind == CommitStep::Kind::Rename) text << Field << std::uint64_t{step.toFolder} << Field << plan.NameOf(step.toName);
        if (step.kind == CommitStep::Kind::MakeFolder || step.kind == CommitStep::Kind::RemoveFolder) {
            text << Field << std::uint64_t{step.attributes};
        }
        if (!text.EndLine()) return false;
    }
    text << std::u16string_view(End);
    return text.EndLine() && text.Flush() && file.Flush();
}

std::string Failure(const std::string& what, const WideString& path)
{
    return what + " " + win32::WideToAnsi(path) + ": " + win32::SystemErrorText(win32::GetLastError());
}

// The fields of one line, split at the tabs.
std::vector<std::u16string_view> FieldsOf(std::u16string_view line)
{
    std::vector<std::u16string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(Field, start);
        fields.push_back(line.substr(start, end == std::u16string_view::npos ? end : end - start));
        if (end == std::u16string_view::npos) return fields;
        start = end + 1;
    }
}

std::optional<std::uint32_t> NumberIn(std::u16string_view field, std::uint32_t below)
{
    std::string digits;
    for (const char16_t unit : field) {
        if (unit < u'0' || unit > u'9') return std::nullopt;
        digits += static_cast<char>(unit);
    }
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || number >= below) {
        return std::nullopt;
    }
    return number;
}

// One name of one folder: never a path, "." or "..", which could lead a step elsewhere.
bool IsSingleName(std::u16string_view name)
{
    return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"\\/:") == std::u16string_view::npos;
}

// Whether the relative folder `folder` (ending in "\\") lies in one of `tops`, through names alone;
// the base itself (empty) is one, where only a top folder may be made (CanStepIn).
bool LiesInTops(std::u16string_view folder, const std::vector<WideString>& tops)
{
    if (folder.empty()) return true;
    if (folder.back() != u'\\') return false;
    std::vector<std::u16string_view> names;
    for (std::size_t start = 0; start < folder.size();) {
        const std::size_t end = folder.find(u'\\', start);
        names.push_back(folder.substr(start, end - start));
        start = end + 1;
    }
    for (const std::u16string_view name : names) {
        if (!IsSingleName(name)) return false;
    }
    for (const WideString& top : tops) {
        if (UpperCase(WideString(names.front())) == UpperCase(top)) return true;
    }
    return false;
}

// Whether `step` keeps to what the setup does in the base folder, numbered `base` (none where the
// journal names no such folder): it makes one of `tops` there, the backup folder, and nothing else.
bool KeepsToTheBase(const CommitStep& step, const CommitPlan& plan, std::optional<std::uint32_t> base,
                    const std::vector<WideString>& tops)
{
    if (!base) return true;
    if (step.kind == CommitStep::Kind::Rename && step.toFolder == *base) return false;
    if (step.kind == CommitStep::Kind::Pause || step.folder != *base) return true;
    if (step.kind != CommitStep::Kind::MakeFolder) return false;
    const WideString name = UpperCase(plan.NameOf(step.name));
    for (const WideString& top : tops) {
        if (name == UpperCase(top)) return true;
    }
    return false;
}

// The step that `fields` (a step's line) stands for, in `plan`'s numbers; none when it is no step.
std::optional<CommitStep> StepOf(const std::vector<std::u16string_view>& fields, CommitPlan& plan)
{
    const auto folders = static_cast<std::uint32_t>(plan.Folders().size());
    const std::u16string_view letter = fields[0];
    CommitStep step;
    std::size_t expected = 3;
    if (letter == u"P") {
        return fields.size() == 1 ? std::optional(step) : std::nullopt;
    } else if (letter == u"M") {
        step.kind = CommitStep::Kind::MakeFolder;
        expected = 4;
    } else if (letter == u"R") {
        step.kind = CommitStep::Kind::Rename;
        expected = 5;
    } else if (letter == u"X") {
        step.kind = CommitStep::Kind::RemoveFolder;
        expected = 4;
    } else {
        return std::nullopt;
    }
    if (fields.size() != expected) return std::nullopt;
    const auto folder = NumberIn(fields[1], folders);
    if (!folder || !IsSingleName(fields[2])) return std::nullopt;
    step.folder = *folder;
    step.name = plan.NameNumber(fields[2]);
    if (step.kind == CommitStep::Kind::Rename) {
        const auto toFolder = NumberIn(fields[3], folders);
        if (!toFolder || !IsSingleName(fields[4])) return std::nullopt;
        step.toFolder = *toFolder;
        step.toName = plan.NameNumber(fields[4]);
    }
    if (step.kind == CommitStep::Kind::MakeFolder || step.kind == CommitStep::Kind::RemoveFolder) {
        const auto attributes = NumberIn(fields[3], UINT32_MAX);
        if (!attributes) return std::nullopt;
        step.attributes = *attributes;
    }
    return step;
}

}  // namespace

std::string WriteJournal(const CommitPlan& plan, const WideString& base, const WideString& journal)
{
    for (const WideString& folder : plan.Folders()) {
        if (!folder.starts_with(base)) return "The journal cannot name " + win32::WideToAnsi(folder);
    }
    bool whole = false;
    {
        const std::unique_ptr<win32::OutputFile> file = win32::CreateOutputFile(journal, win32::OutputCreation::New);
        if (!file) return Failure("The journal could not be made:", journal);
        whole = WriteSteps(plan, base, *file);
    }
    if (!whole) {
        std::string problem = Failure("The journal could not be written:", journal);
        win32::DeleteFileW(journal);
        return problem;
    }
    return {};
}

JournalRead ReadJournal(const WideString& journal, const WideString& base, const std::vector<WideString>& tops)
{
    JournalRead read;
    const std::string name = win32::WideToAnsi(journal);
    const std::unique_ptr<win32::FileContent> file = win32::OpenFileContent(journal);
    if (!file) {
        read.problem = Failure("The journal could not be opened:", journal);
        return read;
    }
    std::u16string text(static_cast<std::size_t>(file->Size() / sizeof(char16_t)), u'\0');
    const auto wanted = static_cast<std::ptrdiff_t>(text.size() * sizeof(char16_t));
    if (file->Read(reinterpret_cast<std::uint8_t*>(text.data()), static_cast<std::size_t>(wanted)) != wanted) {
        read.problem = "The journal " + name + " cannot be read whole";
        return read;
    }
    CommitPlan plan;
    std::optional<std::uint32_t> baseFolder;
    std::size_t number = 0;
    for (std::size_t start = 0; start < text.size(); ++number) {
        const std::size_t end = text.find(Line, start);
        // A line without its end was being written when the run was cut short.
        if (end == std::u16string::npos) break;
        const std::u16string_view line = std::u16string_view(text).substr(start, end - start);
        start = end + 1;
        if (number == 0 && line == Header) continue;
        if (number > 0 && line == End && start == text.size()) {
            read.plan = std::move(plan);
            return read;
        }
        const std::vector<std::u16string_view> fields = FieldsOf(line);
        // Each folder is declared once, before the steps that name it by its number.
        const std::size_t folders = plan.Folders().size();
        if (number > 0 && fields[0] == u"F" && fields.size() == 2 && plan.Steps().empty() &&
            LiesInTops(fields[1], tops) && plan.FolderNumber(base + WideString(fields[1])) == folders) {
            if (fields[1].empty()) baseFolder = static_cast<std::uint32_t>(folders);
            continue;
        }
        const std::optional<CommitStep> step = number == 0 || fields[0] == u"F" ? std::nullopt : StepOf(fields, plan);
        if (!step || !KeepsToTheBase(*step, plan, baseFolder, tops)) {
            read.problem = "The journal " + name + " holds a line the setup did not write (line " +
                           std::to_string(number + 1) + ")";
            return read;
        }
        plan.Add(*step);
    }
    read.cutShort = true;
    return read;
}
