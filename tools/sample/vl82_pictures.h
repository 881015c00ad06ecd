// Sample pictures the VL82 is the first to show, each written once whoever else shows it: the two
// hand brakes of walk page 1, released and applied ("data\vl82\handbrake1_0.bmp" ..
// "handbrake2_1.bmp"), the wheel of the running gear ("data\chs8\koleso.bmp") and the governor's
// contact, closed and open ("data\loc\ak11b_1.bmp", "ak11b_0.bmp"). Called by make-sample-world.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sample {

void WriteVl82HandBrakePictures(const std::filesystem::path& Root);
void WriteVl82WheelPicture(const std::filesystem::path& Root);
void WriteVl82GovernorPictures(const std::filesystem::path& Root);

// The files the three write, which a model's page writer leaves to them.
std::vector<std::string> Vl82BorrowedPictures();

}  // namespace sample
