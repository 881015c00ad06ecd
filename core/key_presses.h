// Key presses that wait for the step they ask for, on the engine thread.
//
// The engine shows every press to at least one process tick, however short it was. A control that
// steps on its key only while its repeat countdown is out would still lose a press that falls
// within a running countdown, and a key whose state a stage reads (every fourth tick) could come
// and go between two stages. So the process tick notes each press as it begins: the key counts as
// down while it is held, and after it is let go for as long as its press waits for its step, at
// most PressWaitTicks from the press on. A control that steps takes the press when it steps, so a
// short press steps exactly once and a held key repeats at its own rate as before.
#pragma once

#include <cstdint>

// Ticks a press waits for its step: longer than every repeat countdown of the cab (10 ticks), and
// more than a stage-B period, so every stage sees a key the process tick saw.
inline constexpr int32_t PressWaitTicks = 12;

// First of every process tick: reads the keys and notes the presses that began since the last tick.
void ReadKeyPresses();

// The key is held, or its press still waits for its step.
bool KeyDown(int32_t Key);

// Shift with the key: while the key is held, whether Shift is held; once it is let go, whether
// Shift was held with it. A press of Shift+L as short as one frame is Shift+L whenever it acts.
bool ShiftWith(int32_t Key);

// Ctrl with the key: while the key's press waits for its step, whether Ctrl was down at any tick of
// that press; otherwise whether Ctrl is held. A tap of Ctrl+Insert is Ctrl+Insert whenever it acts.
bool CtrlWith(int32_t Key);

// The key's press still waits for its step (not yet taken, within PressWaitTicks of its start),
// held or not: a control that acts once per press, never again while the key is held.
bool PressWaits(int32_t Key);

// The key's press has taken its step: from the next tick on the key counts only while held.
void TakePress(int32_t Key);

// Start of run: no press waits.
void ResetKeyPresses();
