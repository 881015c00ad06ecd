// The ChS4KVR's run-time state: its own instance of the ChS4 family's state (cab handles, tap
// pointer, drive phase, dial frame, meters), so the ChS4 and the KVR never share a value. Threads
// as for the ChS4's state (locos/chs4/chs4_state.h).
#pragma once

#include "locos/chs4/chs4_state.h"

extern TChs4State Chs4kvrState;
// The ChS4KVR (locomotive type 524) with its tables and state.
TChs4Model Chs4kvrModel();

// The KVR's values by the names the rest of the program knows them by.
inline TChs4CabModels& Chs4kvrCabModels = Chs4kvrState.CabModels;
inline double& Chs4kvrTapPointerValue = Chs4kvrState.TapPointerValue;
inline TShared<int32_t>& Chs4kvrDrivePhase = Chs4kvrState.DrivePhase;
inline int32_t& Chs4kvrLastDrivePhase = Chs4kvrState.LastDrivePhase;
inline TShared<int32_t>& Chs4kvrMainSwitchDialFrame = Chs4kvrState.MainSwitchDialFrame;
inline TShared<double>& Chs4kvrAmmeterValue = Chs4kvrState.AmmeterValue;
inline TShared<float>& Chs4kvrKilovoltmeterValue = Chs4kvrState.KilovoltmeterValue;
