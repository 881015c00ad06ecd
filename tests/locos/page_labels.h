// The label check every model's sample pages pass: each label of each page is placed, inside the
// page, and clear of the other labels, of what the cab draws over the picture and of every mark
// but those that hold its own (a door around its items).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tools/sample/pages.h"

namespace page_labels {

inline void ExpectLabelsClear(const std::vector<std::pair<std::string, sample::TPageDrawing>>& Drawings) {
  const auto inside = [](const sample::TPageMark& Outer, const sample::TPageMark& Inner) {
    return Outer.X1 <= Inner.X1 && Outer.Y1 <= Inner.Y1 && Outer.X2 >= Inner.X2 && Outer.Y2 >= Inner.Y2;
  };
  for (const auto& [file, d] : Drawings) {
    const auto labels = sample::PlaceLabels(d);
    const auto labelled = std::count_if(d.Marks.begin(), d.Marks.end(), [](const auto& m) { return !m.Label.empty(); });
    EXPECT_EQ(static_cast<long>(labels.size()), labelled) << file;
    for (size_t a = 0; a < labels.size(); ++a) {
      const sample::TPageBox& b = labels[a].Box;
      EXPECT_TRUE(b.X1 >= 0 && b.Y1 >= 0 && b.X2 <= d.Width && b.Y2 <= d.Height) << file;
      for (size_t c = a + 1; c < labels.size(); ++c)
        EXPECT_FALSE(sample::Intersect(b, labels[c].Box))
            << file << ": " << d.Marks[labels[a].Mark].Label << " / " << d.Marks[labels[c].Mark].Label;
      for (const sample::TPageBox& covered : d.Covered)
        EXPECT_FALSE(sample::Intersect(b, covered)) << file << ": " << d.Marks[labels[a].Mark].Label;
      const sample::TPageMark& own = d.Marks[labels[a].Mark];
      for (const sample::TPageMark& m : d.Marks) {
        if (&m != &own && !inside(m, own)) {
          EXPECT_FALSE(sample::Intersect(b, {m.X1, m.Y1, m.X2, m.Y2})) << file << ": " << own.Label << " on " << m.Label;
        }
      }
    }
  }
}

}  // namespace page_labels
