// Sample data of the shared cab instruments, exterior parts and running gear: the speedometer-
// recorder, the cab-signal unit and its five lamps, the brake valves and their cocks, the EPK with
// its key in two positions, wheelsets with brake shoes and both pantograph types. Each model's parts
// sit where the drawing procedures place and turn them, so needles, hands, pens, handles, keys and
// arms move visibly; the moving parts take solid colours from patches along the bottom of their
// picture. Called by make-sample-world after the plain models are written; these replace them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sample {

// A cab folder ("Data\chs4\001\") that gets its own recorder, valves and EPK, and the recorder
// kind its cab draws (DrawSpeedRecorder's): its recorder face is printed for that instrument.
struct TCabFolder {
  std::string Folder;
  uint8_t RecorderKind = 0;
};
void WriteSharedInstruments(const std::filesystem::path& Root, const std::vector<TCabFolder>& Folders);

// The recorder face's layout: the direction of the printed speed Kmh on the face of Kind, degrees
// counter-clockwise from the right as the driver sees the face, and the printed speed a direction
// points at. The needle turned by T about Y points at T + 90.
double RecorderFaceDegrees(uint8_t Kind, double Kmh);
double RecorderFaceKmh(uint8_t Kind, double Degrees);
// Where the face's marks stand on its picture (_skor.bmp), pixels: the dial's centre, and the ring
// from the short marks' inner ends to the marks' outer ends.
struct TRecorderFaceRing {
  double CentreX, CentreY, Inner, Outer;
};
TRecorderFaceRing RecorderFaceRing();
// The recorder's model: the round face's box on its front (X across, Z up, at Y 0, facing -Y), and
// the box round the whole body behind it, {X0, Y0, Z0, X1, Y1, Z1}.
struct TRecorderBoxes {
  double Face[6], Body[6];
};
TRecorderBoxes RecorderBoxes();
// The cab-signal unit's face with its five windows, in its model, the same way.
struct TLocoSignalFace {
  double Face[6];
};
TLocoSignalFace LocoSignalFace();

}  // namespace sample
