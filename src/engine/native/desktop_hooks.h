#pragma once
// What the desktop's hooks hand to its helper programs.

#include <string>
#include <vector>

#include "engine/native/native_ui.h"

namespace engine {

/// The xdg-email command line of a checked mail: each field a separate argument, never a shell's.
std::vector<std::string> xdgEmailCommand(const MailRequest& mail);

}  // namespace engine
