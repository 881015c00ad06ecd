#include "tools/sample/vl82_pictures.h"

#include <string>

#include "tools/sample/media.h"
#include "tools/sample/model_pages.h"
#include "tools/sample/pages.h"

namespace sample {

namespace {

constexpr const char* WheelFile = "data\\chs8\\koleso.bmp";
// The governor's contact: closed (pressure reached), then open.
constexpr const char* GovernorFiles[2] = {"data\\loc\\ak11b_1.bmp", "data\\loc\\ak11b_0.bmp"};

std::string HandBrakeFile(int Brake, int State) {
  return "data\\vl82\\handbrake" + std::to_string(Brake) + "_" + std::to_string(State) + ".bmp";
}

}  // namespace

void WriteVl82HandBrakePictures(const std::filesystem::path& Root) {
  const Rgba wheel{70, 70, 80, 255}, released{40, 170, 60, 255}, applied{210, 40, 40, 255};
  for (int brake = 1; brake <= 2; ++brake)
    for (int state = 0; state <= 1; ++state) {
      Canvas c(48, 48, Rgba{230, 230, 225, 255});
      c.Ring(24, 24, 18, 4, wheel);
      // The spoke shows the handle: upright released, turned across applied.
      if (state == 0)
        c.Line(24, 6, 24, 42, 4, released);
      else
        c.Line(6, 24, 42, 24, 4, applied);
      c.TextCentred(24, 24, std::to_string(brake), 14, Rgba{0, 0, 0, 255});
      c.SaveBmp(DataFile(Root, HandBrakeFile(brake, state)));
    }
}

void WriteVl82WheelPicture(const std::filesystem::path& Root) {
  SaveSharedPicture(Root, WheelFile, WheelPicture(WheelSide));
}

// On the blue colour key (the governor's pictures are keyed): the contact's state as a lamp.
void WriteVl82GovernorPictures(const std::filesystem::path& Root) {
  SaveSharedPicture(Root, GovernorFiles[0], ItemPicture(64, 64, "АК", Rgba{40, 180, 70, 255}, true));
  SaveSharedPicture(Root, GovernorFiles[1], ItemPicture(64, 64, "АК", Rgba{210, 40, 30, 255}, true));
}

std::vector<std::string> Vl82BorrowedPictures() {
  std::vector<std::string> files{WheelFile, GovernorFiles[0], GovernorFiles[1]};
  for (int brake = 1; brake <= 2; ++brake)
    for (int state = 0; state <= 1; ++state) files.push_back(HandBrakeFile(brake, state));
  return files;
}

}  // namespace sample
