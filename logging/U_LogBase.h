// TLogBase: the process-wide log facade over TavrelLib10, and its single instance GlobalLog.
#pragma once

#include "base/WideString.h"

class TLogBase {
public:
    TLogBase();
    virtual ~TLogBase();
    TLogBase(const TLogBase&) = delete;
    TLogBase& operator=(const TLogBase&) = delete;

    WideString LogName;
    bool Active = false;

    // Writes one record of `message` when the facade is on; does nothing otherwise.
    void Log(const WideString& message);

    // One record: the calling thread's identifier in decimal, a blank, the message.
    static void WriteLogRecord(const WideString& logName, const WideString& message);

    static void FinalizeLibrary();
};

// Created, switched off, while the program starts; freed after the message loop.
extern TLogBase* GlobalLog;
