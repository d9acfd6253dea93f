// Reading the setup's switches, and the help text.
#include "SetupSwitches.h"

#include "SetupExitCode.h"

#include <cctype>

namespace {

// A switch that changes nothing here, and why, as the help says it.
struct AcceptedSwitch {
    // In capitals and without the leading "/", as Parse delivers a name; SetupHelpText puts the
    // "/" back.
    const char* name;
    const char* meaning;
};

// Deployment tools pass these to any setup of this kind; each asks for what this setup does anyway.
constexpr AcceptedSwitch AcceptedSwitches[] = {
    {"SP-", "accepted: the setup asks no \"This will install...\" question before it starts"},
    {"SUPPRESSMSGBOXES", "accepted: a silent run shows no message box anyway; each message goes to the log"},
    {"NORESTART", "accepted: the setup never restarts the computer"},
    {"NOCANCEL", "accepted: an installation that has begun cannot be cancelled anyway (its window's close box "
                 "does nothing)"},
    {"NOCLOSEAPPLICATIONS", "accepted: the setup never closes other programs; a file one holds is waited for"},
};

// The match is exact, so it relies on Parse having raised the name to capitals.
bool IsAccepted(const std::string& name)
{
    for (const AcceptedSwitch& accepted : AcceptedSwitches) {
        if (name == accepted.name) return true;
    }
    return false;
}

// No value and an empty one are told apart: "/LOG" has none and asks for a file in the temporary
// folder, while "/LOG=" has an empty one and is refused.
struct Word {
    std::string name;                  // in capitals, without the leading "/" or "-"
    std::optional<std::string> value;  // after "=", without the quotes around it
};

// Splits at the first "=", so later ones stay in the value: "/DIR=D:\a=b" gives DIR and "D:\a=b".
// The word must not be empty, since substr(1) would throw; ReadSetupSwitches has turned such words
// away.
Word Parse(const std::string& word)
{
    const std::size_t equals = word.find('=');
    Word parsed;
    for (const char c : word.substr(1, equals == std::string::npos ? std::string::npos : equals - 1)) {
        // The cast matters: toupper is undefined for a negative char, which an 8-bit letter beyond
        // ASCII can be.
        parsed.name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (equals != std::string::npos) {
        std::string value = word.substr(equals + 1);
        // A shell that leaves the quotes in place (/DIR='"x"' on Linux) still means x.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        parsed.value = value;
    }
    return parsed;
}

// A switch's value, or what is wrong with it.
std::optional<std::string> ValueOf(const std::string& word, const Word& parsed, const char* example,
                                   std::string& problem)
{
    // An empty value counts as a missing one, also when Parse has just taken a bare pair of quotes
    // away.
    if (parsed.value && !parsed.value->empty()) return parsed.value;
    problem += "The switch " + word + " needs a value, as in " + example + ".\n";
    return std::nullopt;
}

}  // namespace

// Goes through every word even after a bad one, so that the user reads all the problems at once.
// The switches understood are filled in all the same; the caller must look at `problem` before
// acting on them. Where /DIR or /LOG is repeated, the last usable one counts.
ReadSwitches ReadSetupSwitches(const std::vector<std::string>& words)
{
    ReadSwitches read;
    SetupSwitches& switches = read.switches;
    bool silent = false;
    bool verySilent = false;
    for (const std::string& word : words) {
        // The size is tested first, as front() needs a character; a lone "/" is turned away too.
        if (word.size() < 2 || (word.front() != '/' && word.front() != '-')) {
            read.problem += "\"" + word + "\" is not a switch: switches begin with / or -.\n";
            continue;
        }
        const Word parsed = Parse(word);
        const bool accepted = IsAccepted(parsed.name);
        const bool flag = parsed.name == "SILENT" || parsed.name == "VERYSILENT" || parsed.name == "HELP" ||
                          parsed.name == "?" || parsed.name == "VERIFY" || accepted;
        // Given a value too, /VERIFY was asked of a tool or a console, where no box may wait for an answer.
        if (parsed.name == "VERIFY") switches.verify = true;
        // A flag given a value is reported and not applied: "/SILENT=1" leaves `silent` false. The
        // message names the switch without its value.
        if (flag && parsed.value) {
            read.problem += "The switch " + word.substr(0, word.find('=')) + " takes no value.\n";
        } else if (accepted || parsed.name == "VERIFY") {
            continue;
        } else if (parsed.name == "SILENT") {
            silent = true;
        } else if (parsed.name == "VERYSILENT") {
            verySilent = true;
        } else if (parsed.name == "HELP" || parsed.name == "?") {
            switches.help = true;
        } else if (parsed.name == "DIR") {
            if (auto value = ValueOf(word, parsed, "/DIR=\"D:\\Designs\\Tamborels\"", read.problem)) {
                switches.folder = std::move(value);
            }
        } else if (parsed.name == "LOG" && !parsed.value) {
            // The two kinds of log exclude each other and the later switch wins. OpenLog looks at
            // `logFile` first, so a file left from an earlier /LOG="file" would hide this request.
            switches.logFile.reset();
            switches.logInTempFolder = true;
        } else if (parsed.name == "LOG") {
            // "/LOG=" comes here too and is refused, leaving an earlier choice of log as it was.
            if (auto value = ValueOf(word, parsed, "/LOG=\"C:\\Logs\\tamborels-setup.log\"", read.problem)) {
                switches.logFile = std::move(value);
                switches.logInTempFolder = false;
            }
        } else {
            read.problem += "Unknown switch: " + word + "\n";
        }
    }
    // /VERYSILENT wins over /SILENT in whatever order they come, which is why both are only noted
    // in the loop.
    if (verySilent) {
        switches.mode = SetupMode::VerySilent;
    } else if (silent) {
        switches.mode = SetupMode::Silent;
    }
    // Added once, after the loop; each problem ends with a line break, so this stands on a line of
    // its own.
    if (!read.problem.empty()) read.problem += "Nothing was installed. Start the setup with /? to see its switches.";
    return read;
}

// The accepted switches and the exit codes come from their tables, so a new entry there shows here
// by itself. The other switches are written out and must be kept in step with ReadSetupSwitches.
std::string SetupHelpText()
{
    std::string text =
        "Tamborels V2 Setup installs the design pack: the *.tar archives beside the program.\n"
        "\n"
        "tamborels-setup [/SILENT | /VERYSILENT] [/DIR=\"folder\"] [/LOG[=\"file\"]]\n"
        "tamborels-setup /VERIFY [/DIR=\"folder\"] [/LOG[=\"file\"]]\n"
        "\n"
        "/SILENT        start at once, showing only the progress window; no message waits for an answer\n"
        "/VERYSILENT    as /SILENT, with no window at all\n"
        "/DIR=\"folder\"  install into this folder instead of the one found on drive D:\n"
        "/LOG=\"file\"    write an install log (UTF-8) to this file\n"
        "/LOG           write the install log to a new file in the temporary folder, named with the date\n"
        "               and a number that no earlier log has; a silent run names it on standard error\n"
        "/VERIFY        install nothing: tell whether the pack beside the program is in place in the target,\n"
        "               each of its files there with the pack's bytes; one line on standard output, \"installed: ...\"\n"
        "               and 0, or \"not installed: <first difference>\" and 8. Nothing is changed or locked\n"
        "/? or /HELP    show this text, install nothing and end with 0\n";
    for (const AcceptedSwitch& accepted : AcceptedSwitches) {
        const std::string name = std::string("/") + accepted.name;
        // Pads the name to 15 columns, in line with the text above: "/SP-" gets 11 blanks.
        // "/SUPPRESSMSGBOXES" has 17 characters and gets a single one; without the test the
        // unsigned subtraction would wrap to a huge count.
        text += name + std::string(name.size() < 15 ? 15 - name.size() : 1, ' ') + accepted.meaning + "\n";
    }
    text +=
        "Switches may begin with / or -, in any case. Any other switch ends the setup with 5.\n"
        "\n"
        "Exit codes:\n";
    for (const SetupExitCode code : AllSetupExitCodes) {
        const int windowsCode = static_cast<int>(code);
        const std::string seen = std::to_string(ExitCodeAsSeen(code));
        // The code fills 5 columns: "0" gets 4 blanks, "1618" gets 1. A code of more than 5 digits
        // would make the unsigned subtraction wrap.
        text += seen + std::string(5 - seen.size(), ' ') + MeaningOf(code);
        if (const std::string advice = WhatToDoAfter(code); !advice.empty()) text += "; " + advice;
        // An exit status of 8 bits keeps only the low bits of the code that Windows gives.
        if (ExitCodeAsSeen(code) != windowsCode) text += " (" + std::to_string(windowsCode) + " on Windows)";
        text += "\n";
    }
    return text;
}
