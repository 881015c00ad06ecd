// Settings.ini as any bytes: read, every key looked up, the train size limited.
#include "base/settings.h"
#include "base/run_values.h"
#include "tests/fuzz/fuzz_data_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  WriteFuzzFile("Settings.ini", std::string_view(reinterpret_cast<const char*>(Data), Size));
  Settings.Reset();
  if (ReadSettings(FuzzDataRoot() / "Settings.ini")) {
    for (const char* key : {"LocomotiveType", "RoutePath", "WagonsAmount", "WheelDiametr", "student", "Hour"})
      (void)GetSetting(key);
    LimitTrainSize();
  }
  return 0;
}
