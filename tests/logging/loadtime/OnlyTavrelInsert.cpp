// A TavrelLib10 that lacks TavrelFinalize, for showing that the program then does not start.
#include "U_TavrelHeader.h"

extern "C" __attribute__((visibility("default"))) void TavrelInsert(TavrelText, TavrelText, std::int32_t,
                                                                    std::int32_t, std::int32_t, TavrelText,
                                                                    TavrelText, std::int32_t, std::int32_t)
{
}
