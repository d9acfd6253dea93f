// HolderWaitBudget: the pauses granted until the time is spent or the budget closed.
#include "HolderWaitBudget.h"

bool HolderWaitBudget::Take(win32::DWORD pauseMs)
{
    if (closed_ || pauseMs > leftMs_) {
        closed_ = true;
        return false;
    }
    leftMs_ -= pauseMs;
    return true;
}
