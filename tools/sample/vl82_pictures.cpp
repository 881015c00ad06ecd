#include "tools/sample/vl82_pictures.h"

#include <string>

#include "tools/sample/media.h"
#include "tools/sample/pages.h"

namespace sample {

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
      c.SaveBmp(DataFile(Root, "data\\vl82\\handbrake" + std::to_string(brake) + "_" + std::to_string(state) + ".bmp"));
    }
}

}  // namespace sample
