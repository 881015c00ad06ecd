#include "locos/chs4/chs4_state.h"

TChs4CabModels Chs4CabModels;
double Chs4TapPointerValue = 0.0;
uint8_t Chs4MotorVoltmeterFed = 0;
TShared<int32_t> Chs4DrivePhase;
TShared<int32_t> Chs4MainSwitchDialFrame;
TShared<float> Chs4AmmeterValue;
float Chs4KilovoltmeterValue = 0.0f;

void ResetChs4State() {
  Chs4CabModels = TChs4CabModels{};
  Chs4TapPointerValue = 0.0;
  Chs4MotorVoltmeterFed = 0;
  Chs4DrivePhase = 0;
  Chs4MainSwitchDialFrame = 0;
  Chs4AmmeterValue = 0.0f;
  Chs4KilovoltmeterValue = 0.0f;
}
