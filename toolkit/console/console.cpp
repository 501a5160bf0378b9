// The console in use.
#include "toolkit/console/console.hpp"

namespace toolkit {
namespace {

std::unique_ptr<Console> current_console;  // none when detached

}  // namespace

Console* CurrentConsole() { return current_console.get(); }
void SetCurrentConsole(std::unique_ptr<Console> console) { current_console = std::move(console); }
void ResetConsole() { current_console.reset(); }

}  // namespace toolkit
