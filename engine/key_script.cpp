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

bool ParseRange(const std::string& s, int64_t& from, int64_t& to) {
  const auto dash = s.find('-');
  if (dash == std::string::npos) return ParseTick(s, from) && ParseTick(s, to = from);
  return ParseTick(std::string_view(s).substr(0, dash), from) &&
         ParseTick(std::string_view(s).substr(dash + 1), to) && from <= to;
}

bool ParseInt(const std::string& s, int32_t& value) {
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

TInputState TKeyScript::StateAt(int64_t tick, const TInputState& before,
                                std::vector<std::string>& typed) const {
  return StateSince(tick - 1, tick, before, typed);
}

TInputState TKeyScript::StateSince(int64_t LastRead, int64_t tick, const TInputState& before,
                                   std::vector<std::string>& typed) const {
  TInputState state;
  state.MouseX = before.MouseX;
  state.MouseY = before.MouseY;
  const auto hold = [&state](const TScriptEntry& e) {
    if (e.Kind == TScriptEntry::Keys) {
      for (int k : e.KeyCodes) state.Keys.set(k);
    } else {
      state.MouseX = e.X;
      state.MouseY = e.Y;
      state.LeftButton = state.LeftButton || e.Left;
      state.RightButton = state.RightButton || e.Right;
    }
  };
  // Presses that began between the two reads first, in the order of their ticks whatever the
  // order of the script's lines (the last click puts the cursor, lines are typed as they came);
  // the tick's own entries then put the cursor where they hold it.
  std::vector<const TScriptEntry*> between;
  for (const TScriptEntry& e : Entries)
    if (e.From > LastRead && e.From < tick) between.push_back(&e);
  std::stable_sort(between.begin(), between.end(),
                   [](const TScriptEntry* a, const TScriptEntry* b) { return a->From < b->From; });
  for (const TScriptEntry* e : between) {
    if (e->Kind == TScriptEntry::Console) typed.push_back(e->Text);
    else if (e->Kind == TScriptEntry::Keys || e->To < tick) hold(*e);  // a held click: the tick's own
  }
  for (const TScriptEntry& e : Entries) {
    if (tick < e.From || tick > e.To) continue;
    if (e.Kind != TScriptEntry::Console) hold(e);
    else if (tick == e.From) typed.push_back(e.Text);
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
    bool ok = ParseRange(range, e.From, e.To) && static_cast<bool>(words >> verb);
    if (ok && verb == "key") {
      std::string name;
      while (ok && words >> name) {
        const int code = VirtualKeyByName(name);
        ok = code >= 0;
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
    if (!ok) {
      error = "line " + std::to_string(number) + ": " + line;
      return false;
    }
    script.Entries.push_back(std::move(e));
  }
  return true;
}
