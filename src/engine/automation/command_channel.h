#pragma once
// Where automation command lines come from and their answers go: the process's standard input and
// output on the desktop, a function the page calls in a browser.

#include <functional>
#include <string>

namespace engine {

/// Answers one command line with one JSON line (no newline).
using CommandAnswer = std::function<std::string(const std::string& line)>;

/// Serves commands until the input ends or quitting() turns true after an answer. Standard input
/// and output on the desktop. In a browser the page calls window.quobsAutomation(LINE), which
/// returns the answer text; the call never returns, leaving the program (and what its caller
/// holds) to the page, and once quitting() is true every further call answers an error.
void serveCommands(CommandAnswer answer, std::function<bool()> quitting);

}  // namespace engine
