// A TavrelLib10 that lacks TavrelInsert, for showing that the program then does not start.
#include "U_TavrelHeader.h"

extern "C" __attribute__((visibility("default"))) void TavrelFinalize() {}
