// The window that asks the sysop for a name when the door is started in
// local mode without one.
#pragma once

namespace toolkit {

// Shows the window on the local screen, reads the name and takes it as the
// caller's name and alias.
void AskLocalName();

}  // namespace toolkit
