// SplitParameters: a command line taken apart as ParamStr does, on every host.
#include "vcl/ProgramStart.h"

namespace vcl {

// Scans once, toggling `quoted` at each double quote, so quotes may open mid-word, "" alone yields
// an empty word and an unclosed quote runs to the end. The unsigned casts keep bytes above 0x7F
// from counting as blanks.
std::vector<std::string> SplitParameters(std::string_view commandLine)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    for (;;) {
        while (i < commandLine.size() && static_cast<unsigned char>(commandLine[i]) <= ' ') ++i;
        if (i == commandLine.size()) return words;
        std::string word;
        bool quoted = false;
        for (; i < commandLine.size() && (quoted || static_cast<unsigned char>(commandLine[i]) > ' '); ++i) {
            if (commandLine[i] == '"') {
                quoted = !quoted;
            } else {
                word += commandLine[i];
            }
        }
        words.push_back(std::move(word));
    }
}

}  // namespace vcl
