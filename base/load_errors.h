// The load-error list: what a loader could not find or understand. The run goes on. Once the log
// is started (the init procedure starts it) every new line goes to errors.log at once and is
// flushed, so a run that hangs or dies still leaves what was wrong; the file is written whole again
// when the run ends. Loaders on either thread may append, so it is locked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Appends Text (UTF-8), cut to 100 characters, unless it equals the last entry. Control bytes in it
// are written as \xNN (EscapedControls): an entry is one line.
void AddLoadError(std::string_view Text);
// The same without the cut, for the program's own reports whose end says what was done about the
// fault (a setting replaced, a start refused): cut, they would lose exactly that.
void AddLoadErrorWhole(std::string_view Text);
std::vector<std::string> LoadErrorList();
void ClearLoadErrors();

// Opens FileName afresh, writes the lines so far and from then on each new one as it comes. A
// line already written is not written again: it is folded (see FoldedLoadErrors).
bool StartLoadErrorLog(const std::string& FileName);

// The list as errors.log holds it: each distinct line once, in the order they first came, a line
// that came N more times followed by "… и ещё N таких же". Without repeats, the list itself.
std::vector<std::string> FoldedLoadErrors();

// Ends the live log and writes FoldedLoadErrors as Windows-1251 lines ending in CR LF, overwriting
// the file.
bool WriteLoadErrors(const std::string& FileName);
