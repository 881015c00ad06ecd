/*
 * Runs typed lines against a table of named procedures and integer values. Typed text collects in
 * one line, Enter moves it to a queue, and ProcessConsole executes the queue on its caller's
 * thread, so commands do not run on the thread that typed them unless it is the same one. Answers
 * go to a bounded list that DrawConsole paints from a copy. One mutex guards all of this state
 * except the open flag, which is atomic.
 */
#include "engine/console.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <deque>
#include <mutex>

#include "engine/exports.h"
#include "engine/fonts.h"
#include "engine/platform.h"

namespace {

// Either Procedure or Value is set: Execute dereferences Value whenever Procedure is null. The
// integer stays the registrant's and must outlive its entry here. Min and Max are inclusive.
struct TCommand {
  std::string Name;
  TEngineProc Procedure = nullptr;
  int32_t* Value = nullptr;
  int32_t Min = 0, Max = 0;
};

constexpr size_t MaxLineBytes = 256;
constexpr size_t MaxShownLines = 100;

std::mutex Lock;
std::vector<TCommand> Commands;
std::deque<std::string> Pending;
std::deque<std::string> Shown;
std::string Typed;
uint32_t Font = 0;
double Scale = 0.5;
bool Created = false;
std::atomic<bool> Open{false};

// Comparing both ends makes lengths count, so a prefix of a name does not match.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Takes no lock itself; the caller must hold Lock.
void Show(std::string line) {
  Shown.push_back(std::move(line));
  while (Shown.size() > MaxShownLines) Shown.pop_front();
}

// A name containing a blank is ignored because Execute cuts the name at the first blank and could
// never match it.
void Register(TCommand command) {
  if (command.Name.empty() || command.Name.size() > 64 ||
      command.Name.find_first_of(" \t") != std::string::npos)
    return;
  std::lock_guard guard(Lock);
  auto same = std::find_if(Commands.begin(), Commands.end(),
                           [&](const TCommand& c) { return SameName(c.Name, command.Name); });
  // Registering a name again, even in other letter case, replaces the old entry.
  if (same != Commands.end())
    *same = std::move(command);
  else
    Commands.push_back(std::move(command));
}

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Runs one line on the thread of ProcessConsole. The lock is not held while a procedure runs, so a
// procedure may register or quit.
void Execute(std::string_view line) {
  line = Trim(line);
  if (line.empty()) return;
  const auto gap = line.find_first_of(" \t");
  // Without a blank, gap is npos and the whole line is the name.
  const std::string_view name = line.substr(0, gap);
  const std::string_view argument = gap == std::string_view::npos ? "" : Trim(line.substr(gap));

  std::unique_lock guard(Lock);
  Show("> " + std::string(line));
  auto found = std::find_if(Commands.begin(), Commands.end(),
                            [&](const TCommand& c) { return SameName(c.Name, name); });
  if (found == Commands.end()) {
    Show("Неизвестная команда: " + std::string(name));
    return;
  }
  // A copy, because once the lock is released a registration may move or replace the entry.
  const TCommand command = *found;
  if (command.Procedure != nullptr) {
    guard.unlock();
    command.Procedure();
    return;
  }
  std::atomic_ref<int32_t> value(*command.Value);
  if (argument.empty()) {
    Show(command.Name + " = " + std::to_string(value.load(std::memory_order_relaxed)));
    return;
  }
  int32_t number = 0;
  const char* end = argument.data() + argument.size();
  // from_chars accepts a minus but no plus, so a leading plus is skipped: "+5" reads as 5.
  const char* start = argument.data() + (argument.front() == '+' ? 1 : 0);
  const auto [ptr, ec] = std::from_chars(start, end, number);
  // "12x" stops at the x, short of end, and is refused; a number too big for int32_t sets ec.
  if (ec != std::errc() || ptr != end) {
    Show("Неверное число: " + std::string(argument));
    return;
  }
  if (number < command.Min || number > command.Max) {
    Show("Допустимо от " + std::to_string(command.Min) + " до " + std::to_string(command.Max));
    return;
  }
  value.store(number, std::memory_order_relaxed);
  Show(command.Name + " = " + std::to_string(number));
}

}  // namespace

bool ConsoleIsOpen() { return Open.load(std::memory_order_relaxed); }

void ConsoleToggle() {
  std::lock_guard guard(Lock);
  if (Created) Open = !Open;
}

void ConsoleClose() { Open = false; }

void ConsoleType(std::string_view utf8) {
  std::lock_guard guard(Lock);
  for (char c : utf8) {
    // Drops control characters and the console key's own characters; UTF-8 bytes of other letters
    // are 0x80 or more and pass.
    if (static_cast<unsigned char>(c) < 0x20 || c == '`' || c == '~') continue;
    // The limit counts bytes: 256 hold 128 Cyrillic letters.
    if (Typed.size() >= MaxLineBytes) break;
    Typed += c;
  }
}

void ConsoleBackspace() {
  std::lock_guard guard(Lock);
  // Drop the last whole UTF-8 character, continuation bytes first.
  while (!Typed.empty() && (static_cast<unsigned char>(Typed.back()) & 0xC0) == 0x80) Typed.pop_back();
  // Takes the lead byte left by the loop, or a plain ASCII character.
  if (!Typed.empty()) Typed.pop_back();
}

void ConsoleEnter() {
  std::string line;
  {
    std::lock_guard guard(Lock);
    line.swap(Typed);
  }
  // Called after the block has released Lock, since ConsoleSubmit takes it again and std::mutex is
  // not recursive.
  ConsoleSubmit(std::move(line));
}

void ConsoleSubmit(std::string line) {
  if (line.size() > MaxLineBytes) line.resize(MaxLineBytes);
  std::lock_guard guard(Lock);
  Pending.push_back(std::move(line));
}

std::vector<std::string> ConsoleLines() {
  std::lock_guard guard(Lock);
  return {Shown.begin(), Shown.end()};
}

TESSAROTH_EXPORT void CreateConsole(uint32_t FontHandle, double TextScale, int32_t) {
  std::lock_guard guard(Lock);
  Font = FontHandle;
  Scale = TextScale > 0.0 ? TextScale : 0.5;
  Created = true;
}

TESSAROTH_EXPORT void RegisterCommandProcedure(const char* Name, TEngineProc Proc) {
  if (Name == nullptr || Proc == nullptr) return;
  Register({Name, Proc, nullptr, 0, 0});
}

TESSAROTH_EXPORT void RegisterCommandValue(const char* Name, int32_t* Value, int32_t Max, int32_t Min) {
  if (Name == nullptr || Value == nullptr) return;
  // Sorting the bounds makes their order harmless: 100, 0 and 0, 100 both allow 0 to 100.
  Register({Name, nullptr, Value, std::min(Min, Max), std::max(Min, Max)});
}

TESSAROTH_EXPORT void ProcessConsole() {
  std::deque<std::string> lines;
  {
    std::lock_guard guard(Lock);
    // Emptying the queue in one swap leaves lines submitted by a running command for the next
    // call.
    lines.swap(Pending);
  }
  for (const std::string& line : lines) Execute(line);
}

TESSAROTH_EXPORT void DrawConsole() {
  std::vector<std::string> lines;
  std::string prompt;
  uint32_t font;
  double scale;
  {
    std::lock_guard guard(Lock);
    // Everything needed is copied under the lock, so drawing does not hold up other threads.
    if (!Created || !Open) return;
    lines.assign(Shown.begin(), Shown.end());
    prompt = "> " + Typed + "_";
    font = Font;
    scale = Scale;
  }
  const double width = ScreenWidth(), height = ScreenHeight() * 0.4;
  DrawRectangle2D(0, 0, width, height, 0x201008, 210, 1);
  DrawLine2D(0, height, width, height, 0x808080, 255, 1.0, 0);
  // Lines are placed by their tops; DrawText2D puts a line's top its margin below the y it is given.
  const double step = std::max(1, GetTextHeight(font, "Щy", scale)) + 2.0;
  const double margin = TextTopMargin;
  // Puts the prompt's bottom 2 pixels above the panel's edge: with height 432 and step 20 its top
  // lies at 410.
  double y = height - step - 2.0 - margin;
  DrawText2D(font, 6, y, prompt.c_str(), 0xFFFFFF, 255, scale);
  // Newest line first, going up while a whole step is left: from 410 the tops run 390, 370 and so
  // on to 10, where the loop stops.
  for (auto line = lines.rbegin(); line != lines.rend() && y + margin >= step; ++line) {
    y -= step;
    DrawText2D(font, 6, y, line->c_str(), 0xC0C0C0, 255, scale);
  }
}
