// TLogBase and GlobalLog.
#include "U_LogBase.h"

#include "CountedWideString.h"
#include "U_TavrelHeader.h"

#include "win32/Threads.h"

#include <memory>
#include <string>

namespace {

// Holds the one log object and turns each message into a record for TavrelInsert, which gets its
// texts as counted strings.
std::unique_ptr<TLogBase> globalLogOwner = std::make_unique<TLogBase>();

}  // namespace

// Must stay below globalLogOwner: objects in one file are initialized in the order they are
// written.
TLogBase* GlobalLog = globalLogOwner.get();

TLogBase::TLogBase() = default;

TLogBase::~TLogBase()
{
    if (Active) FinalizeLibrary();
}

void TLogBase::Log(const WideString& message)
{
    if (Active) WriteLogRecord(LogName, message);
}

void TLogBase::WriteLogRecord(const WideString& logName, const WideString& message)
{
    const std::string threadId = std::to_string(win32::GetCurrentThreadId());
    const WideString record = WideString(threadId.begin(), threadId.end()) + u' ' + message;

    // These four locals own the buffers, so the pointers passed below stay valid until the call
    // returns.
    const CountedWideString name(logName);
    const CountedWideString text(record);
    const CountedWideString section(u"default");
    const CountedWideString category(u"generic");
    // By the header's tables, format 0 is Text, level 3 Maximum and tabMode 1 Tab None.
    TavrelInsert(name.Get(), text.Get(), 0, 0, 3, section.Get(), category.Get(), 0, 1);
}

void TLogBase::FinalizeLibrary() { TavrelFinalize(); }
