// The rows a model's load tables are written in, one row type per registry, and the walkers that
// register them in table order (engine thread, once at init, from the load hook). A walker makes
// the registry calls, the random draws and the picture loads of its rows in row order and nothing
// else, so a model's load is its tables and the order in which it calls the walkers.
//
// Pictures are loaded through the one file rule (load_files.h): a picture that does not load is
// named in the load errors and its record keeps handle 0.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TGaugeValue;

// --- Picture names ----------------------------------------------------------------------------

// A variant that keeps its own copies of a base model's pictures: a picture named in the folder
// From is loaded from the folder To. Both empty: names stand as they are.
struct TPictureFolder {
  const char* From = "";
  const char* To = "";
};
std::string PicturePath(const TPictureFolder& Folder, const char* File);

// --- Changes of a base table --------------------------------------------------------------------

// A variant's change of a base table: Row takes the place of the base row with its key, or, with
// After set, follows the row whose key is After.
template <class TRow>
struct TChange {
  int64_t After;  // 0 replaces
  TRow Row;
};

namespace load_rows_detail {
// Appends the changes that follow the row with key K, each followed by its own followers.
template <class TRow>
void PlaceAfter(int64_t K, std::span<const TChange<TRow>> Changes, int64_t (*Key)(const TRow&),
                std::vector<bool>& Used, std::vector<TRow>& Out) {
  for (size_t c = 0; c < Changes.size(); ++c) {
    if (Changes[c].After != K || Used[c]) continue;
    Used[c] = true;
    Out.push_back(Changes[c].Row);
    PlaceAfter(Key(Changes[c].Row), Changes, Key, Used, Out);
  }
}
}  // namespace load_rows_detail

// The base rows with the changes applied: a change without After takes the place of the base row
// with its key (the n-th change of a key the n-th such row), one with After follows the row whose
// key it names.
template <class TRow>
std::vector<TRow> ChangedBy(std::span<const TRow> Base, std::span<const TChange<TRow>> Changes,
                            int64_t (*Key)(const TRow&)) {
  std::vector<TRow> out;
  std::vector<bool> used(Changes.size(), false);
  for (const TRow& row : Base) {
    const int64_t k = Key(row);
    size_t c = 0;
    while (c < Changes.size() && (used[c] || Changes[c].After != 0 || Key(Changes[c].Row) != k)) ++c;
    if (c < Changes.size()) used[c] = true;
    out.push_back(c < Changes.size() ? Changes[c].Row : row);
    load_rows_detail::PlaceAfter(k, Changes, Key, used, out);
  }
  return out;
}

// --- Sounds -------------------------------------------------------------------------------------

struct TSoundRow {
  int32_t Slot;
  const char* File;
  bool Looping;
  double Gain;
};
// The sound device names a sound that does not load in the load errors itself.
void LoadSounds(std::span<const TSoundRow> Rows);

// --- Cab controls -------------------------------------------------------------------------------

// The start a control is registered with, drawn just before its registration.
enum TStartRule : uint8_t {
  srFixed,        // Start
  srRandom,       // Random(Draw); the registry cuts it to MaxPosition
  srRandomOnOff,  // Random(Draw), above 0 made 1
};

// A start drawn again once the control stands (right after it, or after its batch, as the walker
// is told): Random(Chance) = 0 gives Hit, any other draw Miss. A Hit of RedrawRandom2 is one
// more draw, Random(2).
inline constexpr int8_t RedrawRandom2 = -128;
struct TRedraw {
  uint8_t Chance = 0;  // 0 no redraw
  int8_t Hit = 0;
  int8_t Miss = 0;
};

// A control. Pictures by position are files, or copies of an earlier control's pictures (CopyFrom,
// its id, with CopyMap[position] the position copied; -1 none); the copies are taken first, the
// files loaded after. With CyclePictures the positions above the last picture (copied or loaded)
// up to MaxPosition take the pictures again in turn (position p the picture of p mod their count;
// a wrapping control up to -MaxPosition).
struct TControlRow {
  int32_t Id = 0;
  int8_t Start = 0;
  TStartRule Rule = srFixed;
  uint8_t Draw = 0;  // n of the start's Random(n)
  uint16_t Key = 0;
  int8_t Max = 0;
  uint8_t Page = 0;
  int16_t X = 0, Y = 0;
  float Scale = 1.0f;
  const char* Pictures[3] = {nullptr, nullptr, nullptr};
  int32_t ColourKey = 0xFF0000;
  int32_t CopyFrom = 0;
  int8_t CopyMap[3] = {-1, -1, -1};
  TRedraw Redraw = {};
  bool CyclePictures = false;
};

enum TRedrawAt : uint8_t {
  raEachRow,    // each control's redraw right after its registration
  raAfterRows,  // the redraws of all the rows once the last stands, in row order
};
void RegisterControls(std::span<const TControlRow> Rows, const TPictureFolder& Folder, TRedrawAt At);

// --- Walk pages and animated machines -----------------------------------------------------------

// A walk page: the first page registered is the plan (entered from the cab), every later one is
// entered from the plan through its hot spot.
struct TPageRow {
  int16_t HotX1, HotY1, HotX2, HotY2;
  const char* Picture;  // "" keeps the previous page's
  const char* Title;
};
void RegisterWalkPages(std::span<const TPageRow> Rows, const TPictureFolder& Folder);

struct TAuxMachineRow {
  int32_t Element;
  int16_t X, Y;
  uint8_t Page;
  const char* Frames;  // "" the previous machine's; else Frames + "1.bmp" .. "3.bmp"
  float Scale;
  uint8_t Alpha = 255;
};
void RegisterAuxMachines(std::span<const TAuxMachineRow> Rows, const TPictureFolder& Folder);

// --- Indicators ---------------------------------------------------------------------------------

// How an indicator group's later members (and special members) take their pictures.
enum TIndicatorRule : uint8_t {
  irCopyPrevious,   // the first loads, each later one copies its predecessor's
  irBlinkerCopy,    // the first copies state 0 of the previous group's last into its -1
  irOwnWires,       // each loads its own, then 0 := 2 and 1 := -1
  irWiresThenCopy,  // the first as irOwnWires, each later one copies its predecessor's
};
// An indicator group: its flags and pictures by display state -2..2 (nullptr none).
struct TIndicatorGroup {
  uint8_t CanSetOn, CanSetOff, ResetOnClick;
  const char* Pictures[5];  // states -2..2
  int32_t ColourKey;
  TIndicatorRule Rule;
  bool BaseFolder;   // its pictures are named as they stand, not moved to a variant's folder
  bool ReseedAfter;  // the generator is reseeded from the clock after the group's last member
  bool ReseedBefore = false;  // and before its first member
};
struct TIndicatorRow {
  int32_t Element;
  uint8_t Page;
  int16_t X, Y;
  float Scale;
  uint8_t Group;              // 1-based into the group table
  uint8_t ForceOpenDraw = 0;  // Random(n) = ForceOpenHit after the member forces it open; 0 no draw
  uint8_t ForceOpenHit = 0;
};
void RegisterIndicators(std::span<const TIndicatorRow> Rows, std::span<const TIndicatorGroup> Groups,
                        const TPictureFolder& Folder);

// --- Doors --------------------------------------------------------------------------------------

struct TDoorRow {
  bool Random;  // State = Random(20) (the registry makes it open or closed), else closed
  uint8_t Page;
  int16_t X1, Y1, X2, Y2;
  int32_t Interlock;
  uint8_t HingeSide;
  const char* Picture;  // "" the previous door's
  int32_t ColourKey = -1;
};
void RegisterDoors(std::span<const TDoorRow> Rows, const TPictureFolder& Folder);

// --- Sections, running gear and machines ----------------------------------------------------------

// A locomotive section: what AddSection takes, then what the load writes into the record it
// appended, in this order: the body model (a file of the cab folder), the body texture (loaded
// with the first section, shown by the others too), the first pantograph, and the brake-cylinder
// and auxiliary-reservoir volumes of its air distributor.
struct TSectionRow {
  uint8_t Kind;
  int32_t FeedElement, BatteryElement, ChargerElement, BatteryCapacity;
  int32_t Pantograph1, Pantograph1Volume;
  int16_t Pantograph1X, Pantograph1Y;
  float Pantograph1Scale;
  const char* BodyModel;
  float BrakeCylinderVolume, AuxReservoirVolume;
};
// CabFile names a file of the model's cab folder; BodyTexture is such a file.
void RegisterSections(std::span<const TSectionRow> Rows, std::string (*CabFile)(const char*),
                      const char* BodyTexture);


// A bogie; its start Threshold is Threshold + Random(ThresholdDraw) (0 no draw).
struct TBogieRow {
  int16_t X, Y;
  uint8_t AxleCount, Section;
  int16_t Threshold;
  int16_t ThresholdDraw;
  int32_t EarthRelay;
};
// Picture is given with the first bogie; the others take it.
void RegisterBogies(std::span<const TBogieRow> Rows, const std::string& Picture);

struct TWheelsetRow {
  int16_t X, Y, OverloadCurrent;
  int32_t Motor, OverloadElement, BrakeCylinder;
  uint8_t Bogie;
  int16_t OverloadDraw = 0;  // OverloadCurrent + Random(n), drawn just before the call; 0 none
};
// What a model's wheelsets share: the motor type, the picture (given with the first wheelset, the
// others take it) and the scale.
struct TWheelsetKind {
  int16_t MotorType;
  const char* Picture;
  double Scale;
};
void RegisterWheelsets(std::span<const TWheelsetRow> Rows, const TWheelsetKind& Kind,
                       const TPictureFolder& Folder);

// A hand brake on page 1 at scale 1: it starts applied when -Random(Draw) (0 with Draw 0) is not
// negative; its pictures (released, applied) are loaded right after it stands, nullptr none.
struct THandBrakeRow {
  uint8_t Wheelset;
  int16_t X, Y;
  uint8_t Draw;
  const char* Released;
  const char* Applied;
};
void RegisterHandBrakes(std::span<const THandBrakeRow> Rows, const TPictureFolder& Folder);

// A heated machine: a click box on Page, its rates and the element that cools it (0 none).
struct TMachineRow {
  int32_t Element;
  int16_t X1, Y1, X2, Y2;
  float HeatRate, CoolRate;
  int32_t Cooling;
  uint8_t Page = 1;
};
void RegisterMachines(std::span<const TMachineRow> Rows);

// --- Air system ---------------------------------------------------------------------------------

struct TCockRow {
  int32_t Id;
  int8_t Start;  // fixed start, or the n of the draw when Draw is set
  int8_t Draw;   // 0 fixed, 1 Random(Start), -1 minus Random(Start)
  uint8_t Kind, Page;
  int16_t X, Y;
  float Scale;
  uint8_t MaxPosition = 1;
};
void RegisterCocks(std::span<const TCockRow> Rows);

struct TVolumeRow {
  int32_t Id;
  float Volume, Pressure;
  int32_t SwitchElement = 0;  // a pressure switch's element; 0 none
  float OnPressure = 0.0f;
  float OffPressure = 0.0f;  // the switch opens again at or above it; 0 never
};
void RegisterVolumes(std::span<const TVolumeRow> Rows);

// A valve; its own volume may carry a pressure switch, written right after the valve.
struct TValveRow {
  int32_t Id, Source, Cock;
  uint8_t Page;
  int16_t X, Y, Angle;
  float Scale;
  int32_t SwitchElement = 0;  // 0 none
  float OnPressure = 0.0f;
};
void RegisterValves(std::span<const TValveRow> Rows);

// A gauge and what it shows: an air volume's pressure, a wheelset's motor current, or one of the
// model's own quantities. Gauges are numbered in registration order; the cabs draw them by number.
enum TGaugeSource : uint8_t { gsVolume, gsMotorCurrent, gsOwn };
struct TGaugeRow {
  TGaugeSource Source;
  int32_t Of;  // the volume id, the wheelset, or the index into the model's own quantities
  uint8_t Kind, Page;
  int16_t X, Y;
  float Scale;
  int8_t Rate;
};
// Own holds the model's own quantities by index; an index outside it binds a gauge that reads 0.
void RegisterGauges(std::span<const TGaugeRow> Rows, std::span<const TGaugeValue> Own);

// --- Breakers, terminals, fault candidates ------------------------------------------------------

// The largest picture a walk page shows for a cab control and for an indicator, before the record's
// Scale (a breaker's box is the core's 64 x 159): what a generated jumper point keeps clear of.
// The sample world draws these pictures no larger.
struct TPictureBound {
  int16_t W, H;
};
inline constexpr TPictureBound ControlPictureBound{64, 96}, IndicatorPictureBound{64, 64};
inline constexpr TPictureBound BreakerBound{64, 159};

// A breaker; Element may name no element (the core then drives nothing through it).
struct TBreakerRow {
  int32_t Element;
  uint8_t Page;
  int16_t X, Y;
  uint8_t Kind;
  float Scale;
  int8_t Draw;  // n of Random(n) for the start; 0 starts off
};
void RegisterBreakers(std::span<const TBreakerRow> Rows);

struct TTerminalRow {
  int16_t X, Y;
  int32_t Wire;
  uint8_t Page, Radius;
  uint8_t Draw = 0;  // Random(Draw) = 0 just before it gives the terminal wire 0; 0 no draw
};

// A block of terminals registered column by column, top to bottom. Wires may end before the last
// column is full: the rest of the block stays empty.
struct TTerminalGrid {
  uint8_t Page, Radius;
  std::span<const int16_t> Xs, Ys;
  std::span<const int32_t> Wires;  // column after column
};

// A strip whose wires are exchanged when Random(SwapDraw) = SwapHit; the generator is reseeded
// from the clock before the draw and after the strip as the flags say.
enum TSwapReseed : uint8_t { srNeverAfter, srAlwaysAfter, srAfterSwap };
struct TSwapGroup {
  uint8_t Page, Radius;
  std::span<const int16_t> Xs, Ys;
  std::span<const int32_t> Wires, Swapped;
  bool ReseedBefore = true;
  TSwapReseed ReseedAfter = srNeverAfter;
  uint8_t SwapDraw = 5;
  uint8_t SwapHit = 3;
};

// The terminals in registration order: each run registers its grid, its single terminals, then its
// swap group (each optional).
struct TTerminalRun {
  const TTerminalGrid* Grid;
  std::span<const TTerminalRow> Rows;
  const TSwapGroup* Swap;
};
void RegisterTerminals(std::span<const TTerminalRun> Runs);

struct TFaultRow {
  int32_t Id;
  uint8_t Kind;
};
void RegisterFaults(std::span<const TFaultRow> Rows);
