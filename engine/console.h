// The drop-down console: commands and integer values registered by name, a line typed by the
// instructor is run by the next ProcessConsole. Queries and registrations are safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

bool ConsoleIsOpen();
// The key above Tab; does nothing before CreateConsole.
void ConsoleToggle();
void ConsoleClose();
void ConsoleType(std::string_view utf8);
void ConsoleBackspace();
// Hands the typed line to the queue ProcessConsole works off.
void ConsoleEnter();
void ConsoleSubmit(std::string line);
// What the console shows above its prompt, oldest first.
std::vector<std::string> ConsoleLines();
