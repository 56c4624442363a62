// Whether the standard streams are attached to a terminal.
#pragma once

namespace vellorin::platform {

bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

}  // namespace vellorin::platform
