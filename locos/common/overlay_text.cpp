/*
 * Prints through a 32-character buffer; the longest result, like -1.23456789012345e-300, takes 22.
 */
#include "locos/common/overlay_text.h"

#include <cstdio>

std::string GeneralNumberText(double Value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", Value);
  return text;
}
