// The fault seam: the calls that may fail in the field (a write to the
// caller's line, a file open, the exclusive lock, the writes of master.dat,
// temp.dat and the drop file) each ask it first whether this call is the
// one to fail. In the door as shipped the answer is always no; only the
// fault-testing build of the door (dinoro-faults) reads its arming, so no
// input of a caller or a host can make the door fail on purpose.
#pragma once

namespace platform {

enum class FaultKind { kLineWrite, kFileOpen, kLock, kMasterWrite, kTempWrite, kDropWrite };

// True when this call of the kind is the one armed to fail: counts the call
// and compares the count with the armed number.
bool FaultStrikes(FaultKind kind);

}  // namespace platform
