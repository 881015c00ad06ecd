// The page-picture writer of the sample world: a walk page drawn as a panel with every clickable
// item outlined where the model registers it, labelled in Russian. Any model's writer passes its
// page's marks; make-sample-world runs the writers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/sample/media.h"

namespace sample {

struct TPageMark {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::string Label;  // UTF-8
};

inline constexpr int PageWidth = 1024, PageHeight = 768;

// The page as a 1024 x 768 panel: its title at the top, each mark a framed box with its label.
Canvas RenderPage(const std::string& Title, const std::vector<TPageMark>& Marks);

// A small item picture: a shape on pure blue (the colour key) or on a solid ground.
Canvas ItemPicture(int Width, int Height, const std::string& Label, Rgba Face, bool Keyed);

// A path as the data names it ("data\chs4\pr1.bmp") under the world.
std::filesystem::path DataFile(const std::filesystem::path& Root, std::string Path);

}  // namespace sample
