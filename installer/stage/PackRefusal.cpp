// ExtractionRefusal: an extraction error's words, then why, then that nothing was changed.
#include "PackRefusal.h"

std::string Sentence(std::string text)
{
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') text.front() = static_cast<char>(text.front() - 'a' + 'A');
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

PackRefusal ExtractionRefusal(const std::string& archive, const std::string& reason)
{
    return {SetupExitCode::PackRefused, "Error extracting Tar file: " + archive + "\n" + reason + "\n" + NothingChanged};
}
