#include "core/vl80t_running.h"

float Vl80tRunningPosition(float P) {
  // Taps 18..22 are the transition of the transformer's two halves: one running position.
  if (P > 0.0f && P < 18.0f) return P - 1.0f;
  if (P >= 18.0f && P <= 22.0f) return 17.0f;
  if (P > 22.0f && P <= 38.0f) return P - 5.0f;
  return 0.0f;
}
