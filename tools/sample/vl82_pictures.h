// Sample pictures of the VL82 that other models borrow: the two hand brakes of walk page 1,
// released and applied ("data\vl82\handbrake1_0.bmp" .. "handbrake2_1.bmp"). Called by
// make-sample-world.
#pragma once

#include <filesystem>

namespace sample {

void WriteVl82HandBrakePictures(const std::filesystem::path& Root);

}  // namespace sample
