// The faces behind a sample cab's needles and the names beside its lamps. A needle alone does not
// tell a trainee what it shows: each gets a round dial in the plane it sweeps, its scale marked
// where the needle stands at each value, numbered, with the instrument's name and unit; each lamp
// gets a dark socket behind it on the gauge board and its name below. The faces and the board are
// quads of the walls model, on one picture with the walls.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "locos/common/load_rows.h"
#include "tools/sample/media.h"

namespace sample {

// A needle as the cab draws it: its pivot, the turns about Z and Y before its own turn about X, and
// how far its tip reaches (the needle model's length times the part's scale). A needle that turns
// about Y instead (after a tilt about X, AngleX) sweeps the X-Z plane and is seen along +Y.
struct TNeedlePlace {
  Vec3 Pivot;
  double AngleZ = 0, AngleY = 0;
  double Reach = 0.045;
  double FaceReach = 1.15;  // the face's radius over the reach: less where neighbours stand close
  bool TurnsAboutY = false;
  double AngleX = 0;
};

// The needle's turn about X at a value is Base - PerUnit x value (the cab's own formula); the
// scale runs Min..Max with a mark every Step, every Numbered-th mark with its value.
struct TDialScale {
  double Base = 115, PerUnit = 1;
  double Min = 0, Max = 100, Step = 10;
  int Numbered = 2;
  std::string Name;  // the instrument and its unit, "ТЭД 1, А"
};

struct TDial {
  TNeedlePlace Needle;
  TDialScale Scale;
};

// A lamp of the cab's lamp row: where it shows, and its name.
struct TLampName {
  Vec3 Lamp;
  std::string Name;
};

// Where the picture of a dial's value lands: the needle's direction at Value as a unit vector in the
// dial picture (x to the right, y down, as the driver sees the dial).
std::pair<double, double> DialDirection(const TDialScale& Scale, double Value);

// The cab's walls (SaveCabWalls) with a gauge board from Z BoardBottom to BoardTop, a dial face for
// each dial and a socket and name for each lamp, as one model frame, and their one picture.
struct TCabBoard {
  double BoardBottom = -0.60, BoardTop = -0.39;
  std::span<const TDial> Dials;
  std::span<const TLampName> Lamps;
};
void SaveCabWallsWithDials(const std::filesystem::path& ModelFile, const std::filesystem::path& PictureFile,
                           const TCabBoard& Board);

// What the trainee reads on a cab's board, as the corners of a rectangle in the frame the needles
// are placed in: a dial's face, a lamp's socket, a line of a lamp's name (Text), so that a test
// projects them as the frame draws them.
struct TBoardItem {
  std::string Name;
  std::array<Vec3, 4> Corners;
  bool Text = false;
  Vec3 Placed;  // a needle's pivot in the same frame: where the cab draws a part placed so
  // A dial's face: the scale printed on it, and whether its needle turns about Y (after its tilt)
  // rather than about X, so that a test reads the drawn needle on the face the trainee sees.
  TDialScale Scale = {};
  bool TurnsAboutY = false;
  double FaceReach = 1.15;  // the face's half side over the needle's reach, as DialFace draws it
};
// The face of a dial (AddDialFaces' quad).
TBoardItem DialFaceItem(const TDial& Dial);
// The lamps' sockets and the lines of their names where SaveCabWallsWithDials prints them (the
// label font loaded, as the writer has it).
std::vector<TBoardItem> LampItems(const TCabBoard& Board);

// A light plate on a desk beside a toggle with the key that works it, its letters as tall as the
// dials' numbers: the key's name and the plate's centre on the desk top, in the cab frame (X
// ahead, Y to the left), read from the driver's seat.
struct TKeyPlate {
  std::string Key;
  Vec3 Centre;
};
// The key that works Control by a model's control table ("U"; SpaceKey as "Пробел"); "" for none.
std::string ControlKeyName(std::span<const TControlRow> Rows, int32_t Control, uint16_t SpaceKey);
// Prints each plate on a cell of Atlas (from pixel column FirstColumn and row FirstRow, row by row
// to the picture's right edge) and adds its quad, lying on the desk, to the model frame being built.
void AddKeyPlates(Model& M, Canvas& Atlas, int FirstColumn, int FirstRow, std::span<const TKeyPlate> Plates,
                  const std::function<Vec3(Vec3)>& ToModel);
// The plates' letters as AddKeyPlates prints them (their width across, their cap height along the
// plate round its centre), placed as the needle at Placed.
std::vector<TBoardItem> KeyPlateItems(std::span<const TKeyPlate> Plates, Vec3 Placed);

// Adds a face for each dial to the model frame being built, its picture drawn on Picture in cells
// from row FirstRow down; returns how many fitted. ToModel takes a point of the frame the needles
// are placed in to the model's own (for a model the cab draws turned); none: the same.
size_t AddDialFaces(Model& M, Canvas& Picture, int FirstRow, std::span<const TDial> Dials,
                    const std::function<Vec3(Vec3)>& ToModel = nullptr);

// A text of a dial's face: its centre, box and size in the face's pixels.
struct TDialText {
  std::string Text;
  double X = 0, Y = 0, Width = 0, Height = 0, Size = 0;
};
// Where a face's numbers and name stand: the numbers as large as they fit clear of each other, the
// name and the rim, at every NumberedEvery-th mark (the scale's Numbered, or more where they would
// not fit).
struct TDialLayout {
  std::vector<TDialText> Numbers;
  TDialText Name;
  int NumberedEvery = 0;
};
TDialLayout DialLayout(const TDialScale& Scale, int Side, double FaceReach = 1.15);

// One dial's face as it is drawn on the picture: Side pixels square, the pivot in the middle, the
// needle's tip reaching 1 / FaceReach of the way to the edge.
Canvas DialFace(const TDialScale& Scale, int Side, double FaceReach = 1.15);

}  // namespace sample
