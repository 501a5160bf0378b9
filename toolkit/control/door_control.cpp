// The toolkit's settings record and last error code.
#include "toolkit/control/door_control.hpp"

DoorControlRecord DoorControl{};
int LastError = kErrorNone;
