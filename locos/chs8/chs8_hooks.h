// The ChS8 model's hooks: the core reaches the ChS8 only through these.
#pragma once

#include <cstdint>

// Registers the model's records and loads its sounds and cab models (engine thread, at init).
void Chs8Load();
// The exit hook: the cab models and textures stay loaded until the process ends.
void Chs8Free();
// The instructor's ready-to-run preset, Ctrl+Delete (engine thread).
void Chs8PrepareToRun();
// Keys and panel inputs of the cab, every process tick (engine thread).
void Chs8ProcessControls();
// Stage A, about once a second (simulation thread).
void Chs8StepPerSecond();
// Stage B, first thing of every solve (simulation thread).
void Chs8StepApparatus();
// Stage B, right after the apparatus step, before the solver (simulation thread).
void Chs8StepPneumatics();
// Stage C, every tick (simulation thread).
void Chs8StepPerTick();
// Wheelsets (and, for section 2, the pantograph) of one section, inside that section's
// transform (engine thread, every frame).
void Chs8DrawRunningGear(uint8_t Section);
// The 3D cab in eye coordinates, every frame while the cab is shown (engine thread).
void Chs8DrawCab(int32_t ViewYaw, int32_t ViewPitch);
// 2D overlays of the walk pages, every frame while a page is shown (engine thread).
void Chs8DrawPageOverlays();

// Where the block 850 pages (7, 8) write their section's energy reading: the text's top left, and
// its colour (0xBBGGRR), which the page pictures draw the meter's face against.
struct TChs8EnergyCounter {
  int32_t Page;
  int32_t X, Y;
  uint32_t Colour;
};
inline constexpr TChs8EnergyCounter Chs8EnergyCounters[] = {{7, 485, 377, 0xFFFFFF}, {8, 432, 382, 0x000000}};
