/*
 * Reads a text script of keys, mouse states and console lines and replays it by tick number.
 * ParseKeyScript turns each line, a range and a verb, into an entry, and StateAt builds the input
 * of one tick afresh from the entries whose range covers it. Only the cursor carries over between
 * ticks, through the state the caller passes as before. Entries given in seconds are parsed here,
 * but StateAt passes over them.
 */
#include "engine/key_script.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "engine/keymap.h"

namespace {

bool ParseTick(std::string_view s, int64_t& value) {
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && ptr == s.data() + s.size() && value >= 1;
}

// A single number such as 40 is parsed twice, into from and to; 40-60 gives both ends, each
// included. A leading dash leaves an empty first half, which fails.
bool ParseRange(const std::string& s, int64_t& from, int64_t& to) {
  const auto dash = s.find('-');
  if (dash == std::string::npos) return ParseTick(s, from) && ParseTick(s, to = from);
  return ParseTick(std::string_view(s).substr(0, dash), from) &&
         ParseTick(std::string_view(s).substr(dash + 1), to) && from <= to;
}

// Seconds from the run's start, written with an "s": 2.5s.
bool ParseSeconds(std::string_view s, double& value) {
  if (s.size() < 2 || s.back() != 's') return false;
  s.remove_suffix(1);
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && ptr == s.data() + s.size() && value >= 0 && value < 1e9;
}

// Each end needs its own s: 2s-4s is read, 2-4s is refused.
bool ParseTimes(const std::string& s, double& from, double& to) {
  const auto dash = s.find('-');
  if (dash == std::string::npos) return ParseSeconds(s, from) && ParseSeconds(s, to = from);
  return ParseSeconds(std::string_view(s).substr(0, dash), from) &&
         ParseSeconds(std::string_view(s).substr(dash + 1), to) && from <= to;
}

bool ParseInt(const std::string& s, int32_t& value) {
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

TInputState TKeyScript::StateAt(int64_t tick, const TInputState& before,
                                std::vector<std::string>& typed) const {
  TInputState state;
  state.MouseX = before.MouseX;
  state.MouseY = before.MouseY;
  for (const TScriptEntry& e : Entries) {
    if (e.Timed || tick < e.From || tick > e.To) continue;
    if (e.Kind == TScriptEntry::Keys) {
      for (int k : e.KeyCodes) state.Keys.set(k);
    } else if (e.Kind == TScriptEntry::Mouse) {
      // Where mouse entries overlap, the later one in the script sets the position, while the
      // buttons of all of them add up.
      state.MouseX = e.X;
      state.MouseY = e.Y;
      state.LeftButton = state.LeftButton || e.Left;
      state.RightButton = state.RightButton || e.Right;
    } else if (tick == e.From) {
      // Only on the first tick of the range, or the text would be typed again on each tick of it.
      typed.push_back(e.Text);
    }
  }
  state.Keys.set(Vk::LeftButton, state.LeftButton);
  state.Keys.set(Vk::RightButton, state.RightButton);
  state.MouseMoved = state.MouseX != before.MouseX || state.MouseY != before.MouseY;
  return state;
}

bool ParseKeyScript(std::istream& in, TKeyScript& script, std::string& error) {
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string range, verb;
    if (!(words >> range) || range[0] == '#') continue;
    TScriptEntry e;
    e.Timed = range.back() == 's';
    bool ok = (e.Timed ? ParseTimes(range, e.FromSeconds, e.ToSeconds) : ParseRange(range, e.From, e.To)) &&
              static_cast<bool>(words >> verb);
    ok = ok && (!e.Timed || verb == "key");  // seconds are for keys
    if (ok && verb == "key") {
      std::string name;
      while (ok && words >> name) {
        const int code = VirtualKeyByName(name);
        ok = code >= 0;
        // An unknown name puts its negative code in here too, but ok is then false and the entry
        // never reaches the script.
        e.KeyCodes.push_back(code);
      }
      ok = ok && !e.KeyCodes.empty();
    } else if (ok && verb == "mouse") {
      e.Kind = TScriptEntry::Mouse;
      std::string x, y, button;
      ok = words >> x >> y && ParseInt(x, e.X) && ParseInt(y, e.Y);
      while (ok && words >> button) {
        e.Left = e.Left || button == "left";
        e.Right = e.Right || button == "right";
        ok = button == "left" || button == "right";
      }
    } else if (ok && verb == "console") {
      e.Kind = TScriptEntry::Console;
      std::getline(words >> std::ws, e.Text);
    } else {
      ok = false;
    }
    // The first bad line ends the reading; entries from the lines before it stay in script.
    if (!ok) {
      error = "line " + std::to_string(number) + ": " + line;
      return false;
    }
    script.Entries.push_back(std::move(e));
  }
  return true;
}
