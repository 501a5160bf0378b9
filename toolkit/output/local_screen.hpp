// The toolkit's LocalScreen and the interpreter that keeps it in step with
// everything sent to the caller; the caller's terminal mode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/screen/screen_model.hpp"
#include "toolkit/screen/terminal_interpreter.hpp"

namespace toolkit {

ScreenModel& LocalScreen();

// Draws bytes on LocalScreen through the ANSI and AVATAR interpreter. When
// the bytes set a colour (a screen file's codes), CurrentAttribute follows.
void EchoLocally(const void* bytes, size_t length);

enum class CallerMode { kPlain, kAnsi, kAvatar };

// AVATAR is tested before ANSI: an AVATAR caller also understands ANSI.
CallerMode CurrentCallerMode();

// LocalScreen blank, its interpreter at rest, CurrentAttribute -1 (a new
// session, in tests).
void ResetLocalScreen();

}  // namespace toolkit
