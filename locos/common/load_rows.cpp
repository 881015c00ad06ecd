/*
 * Turns a model's tables into registry records, with the random starts and the pictures they need.
 * Row order is part of the data: the draws are taken in sequence, and an empty picture name or a
 * copying rule relies on the record before. Controls must come after those they copy from, and
 * gauges after the volumes they show, because both are looked up by id while the row is
 * registered.
 */
#include "locos/common/load_rows.h"

#include <string>
#include <string_view>

#include "base/pascal.h"
#include "base/tessaroth_header.h"
#include "core/air_tables.h"
#include "core/cab_tables.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "core/resources.h"
#include "devices/sound.h"
#include "locos/common/load_files.h"

namespace {

// The narrowing loses nothing, because CheckLoaded has already turned a handle over 16 bits into
// 0.
uint16_t LoadPicture(const std::string& File, int32_t ColourKey) {
  return static_cast<uint16_t>(CheckLoaded(File, LoadTextureChecked(File, ColourKey)));
}

uint16_t LoadPictureAuto(const std::string& File, int32_t ColourKey) {
  return static_cast<uint16_t>(CheckLoaded(File, LoadTextureAuto(File, 0, ColourKey)));
}

int8_t ControlStart(const TControlRow& C) {
  switch (C.Rule) {
    case srFixed: return C.Start;
    case srRandom: return static_cast<int8_t>(Random(C.Draw));
    // With Draw 5, a draw of 0 stays 0 and 1 to 4 become 1, so the control starts on four times in
    // five.
    case srRandomOnOff: return Random(C.Draw) > 0 ? 1 : 0;
  }
  return C.Start;
}

void Redraw(const TControlRow& C) {
  // Leaves before drawing, so a row without a redraw does not shift the random sequence of the
  // rows after it.
  if (C.Redraw.Chance == 0) return;
  const bool hit = Random(C.Redraw.Chance) == 0;
  int8_t position = hit ? C.Redraw.Hit : C.Redraw.Miss;
  // Tested after the choice, so the marker works in Miss as well as in Hit.
  if (position == RedrawRandom2) position = static_cast<int8_t>(Random(2));
  // Written straight into the record, past the registry's cut to the maximum, so Hit and Miss must
  // themselves be valid positions.
  SwitchById(C.Id).Position = position;
}

void RegisterControl(const TControlRow& C, const TPictureFolder& Folder) {
  TSwitch& s = AddSwitch(C.Id, ControlStart(C), C.Key, C.Max, C.Page, C.X, C.Y, C.Scale);
  int32_t count = 0;  // pictures given, copied or loaded, from position 0
  if (C.CopyFrom > 0) {
    const TSwitch& from = SwitchById(C.CopyFrom);
    for (int32_t p = 0; p < 3; ++p)
      if (C.CopyMap[p] >= 0) {
        s.Pictures[p] = from.Pictures[C.CopyMap[p]];
        count = p + 1;
      }
  }
  // Runs after the copies, so a file named for a position replaces the picture copied there.
  for (int32_t p = 0; p < 3; ++p) {
    if (C.Pictures[p] == nullptr) continue;
    s.Pictures[p] = LoadPicture(PicturePath(Folder, C.Pictures[p]), C.ColourKey);
    count = p + 1;
  }
  const int32_t top = C.Max < 0 ? -C.Max : C.Max;  // a wrapping control's positions are 0..-Max
  // With two pictures and Max -5, positions 2 to 5 take pictures 0, 1, 0, 1. The sources lie below
  // count and are never overwritten by the loop, which stops at position 9 however large Max is.
  if (C.CyclePictures && count > 0)
    for (int32_t p = count; p <= top && p <= 9; ++p) s.Pictures[p] = s.Pictures[p % count];
}

}  // namespace

std::string PicturePath(const TPictureFolder& Folder, const char* File) {
  const std::string_view from = Folder.From;
  const std::string_view file = File;
  // A plain, case-sensitive prefix test. From should end with its separator, or a folder whose
  // name merely begins the same would be moved too. File must not be null.
  if (from.empty() || file.substr(0, from.size()) != from) return std::string(file);
  return Folder.To + std::string(file.substr(from.size()));
}

void LoadSounds(std::span<const TSoundRow> Rows) {
  for (const TSoundRow& s : Rows) LoadSound(s.File, s.Slot, s.Looping, s.Gain);
}

void RegisterControls(std::span<const TControlRow> Rows, const TPictureFolder& Folder, TRedrawAt At) {
  for (const TControlRow& c : Rows) {
    RegisterControl(c, Folder);
    // The choice changes which draw goes where: here the sequence is start 1, redraw 1, start 2,
    // redraw 2; after the rows it is start 1, start 2, redraw 1, redraw 2.
    if (At == raEachRow) Redraw(c);
  }
  if (At == raAfterRows)
    for (const TControlRow& c : Rows) Redraw(c);
}

void RegisterWalkPages(std::span<const TPageRow> Rows, const TPictureFolder& Folder) {
  for (const TPageRow& p : Rows) {
    const std::string picture = PicturePath(Folder, p.Picture);
    // Judged by the pages already registered, not by the row, so a further call adds no second
    // plan.
    const bool first = Cab.WalkPages.Count() == 0;
    const TWalkPage& page = AddWalkPage(first ? 0 : 1, p.HotX1, p.HotY1, p.HotX2, p.HotY2, picture, p.Title);
    CheckLoaded(picture, page.Picture);
  }
}

void RegisterAuxMachines(std::span<const TAuxMachineRow> Rows, const TPictureFolder& Folder) {
  for (const TAuxMachineRow& m : Rows) {
    const std::string frames = PicturePath(Folder, m.Frames);
    const TAuxMachine& machine = AddAuxMachine(m.Element, m.X, m.Y, m.Page, frames, m.Scale, m.Alpha);
    // AddAuxMachine has filled the frames; this only checks them. Without the test an empty name
    // would be checked as "1.bmp".
    if (!frames.empty())
      for (int32_t k = 1; k <= 3; ++k) CheckLoaded(frames + std::to_string(k) + ".bmp", machine.Frames[k]);
  }
}

void RegisterIndicators(std::span<const TIndicatorRow> Rows, std::span<const TIndicatorGroup> Groups,
                        const TPictureFolder& Folder) {
  int32_t previousGroup = 0;
  for (size_t n = 0; n < Rows.size(); ++n) {
    const TIndicatorRow& row = Rows[n];
    const TIndicatorGroup& g = Groups[static_cast<size_t>(row.Group - 1)];
    const auto picture = [&](const char* File) {
      return LoadPicture(g.BaseFolder ? std::string(File) : PicturePath(Folder, File), g.ColourKey);
    };
    // Group numbers start at 1, so the initial 0 makes the first row a first member. A group's
    // rows must stand together: one that returns after another group counts as new and is loaded
    // and reseeded again.
    const bool first = row.Group != previousGroup;
    if (first && g.ReseedBefore) Randomize();
    // The lists count from 1, so the count before the call is the index of the preceding
    // indicator.
    const int32_t before = Cab.Indicators.Count();
    TIndicator& i = AddIndicator(row.Element, row.Page, g.CanSetOn, g.CanSetOff, g.ResetOnClick,
                                 row.X, row.Y, row.Scale);
    const TIndicator& predecessor = Cab.Indicators[before];
    switch (g.Rule) {
      case irCopyPrevious:
        for (int32_t state = -2; state <= 2; ++state) {
          const char* file = g.Pictures[state + 2];
          if (file == nullptr) continue;
          i.Pictures[state] = first ? picture(file) : predecessor.Pictures[state];
        }
        break;
      case irBlinkerCopy:
        // The group needs an indicator registered before it, since its first member loads no file
        // of its own.
        i.Pictures[-1] = first ? predecessor.Pictures[0] : predecessor.Pictures[-1];
        break;
      case irOwnWires:
      case irWiresThenCopy:
        if (first || g.Rule == irOwnWires) {
          i.Pictures[-1] = picture(g.Pictures[1]);
          i.Pictures[2] = picture(g.Pictures[4]);
          // Only the names for states -1 and 2 are read under this rule; the other two states
          // share those handles, and state -2 is left alone.
          i.Pictures[0] = i.Pictures[2];
          i.Pictures[1] = i.Pictures[-1];
        } else {
          for (int32_t state = -1; state <= 2; ++state) i.Pictures[state] = predecessor.Pictures[state];
        }
        break;
    }
    // With ForceOpenDraw 10 and ForceOpenHit 3, one member in ten gets state 2. This draw precedes
    // the reseeding after the group.
    if (row.ForceOpenDraw > 0 && Random(row.ForceOpenDraw) == row.ForceOpenHit) i.UserState = 2;
    previousGroup = row.Group;
    const bool last = n + 1 == Rows.size() || Rows[n + 1].Group != row.Group;
    if (last && g.ReseedAfter) Randomize();
  }
}

void RegisterDoors(std::span<const TDoorRow> Rows, const TPictureFolder& Folder) {
  for (const TDoorRow& row : Rows) {
    const uint8_t state = row.Random ? static_cast<uint8_t>(Random(20)) : 1;
    const int32_t before = Cab.Doors.Count();
    TDoor& d = AddDoor(state, row.Page, row.X1, row.Y1, row.X2, row.Y2, row.Interlock, row.HingeSide);
    // The previous door may come from an earlier call, as the index is taken from the whole list.
    // Picture must not be null, since its first character is read.
    d.Picture = row.Picture[0] != '\0' ? LoadPictureAuto(PicturePath(Folder, row.Picture), row.ColourKey)
                                       : Cab.Doors[before].Picture;
  }
}

void RegisterSections(std::span<const TSectionRow> Rows, std::string (*CabFile)(const char*),
                      const char* BodyTexture) {
  int32_t texture = 0;
  bool first = true;
  for (const TSectionRow& row : Rows) {
    TSection& s = AddSection(row.Kind, row.FeedElement, row.BatteryElement, row.ChargerElement, row.BatteryCapacity,
                             0, 0);
    const std::string body = CabFile(row.BodyModel);
    s.BodyModel = static_cast<int32_t>(CheckLoaded(body, LoadModelChecked(body)));
    // The texture is loaded once and its handle reused, while each section loads its own body
    // model.
    if (first) {
      const std::string file = CabFile(BodyTexture);
      texture = static_cast<int32_t>(CheckLoaded(file, LoadTextureAuto(file, 0, -1)));
      first = false;
    }
    s.BodyTexture = texture;
    s.Pantograph1 = row.Pantograph1;
    s.Pantograph1Volume = row.Pantograph1Volume;
    s.Pantograph1X = row.Pantograph1X;
    s.Pantograph1Y = row.Pantograph1Y;
    s.Pantograph1Scale = row.Pantograph1Scale;
    s.AirDistributor.BrakeCylinder.Volume = row.BrakeCylinderVolume;
    s.AirDistributor.AuxReservoir.Volume = row.AuxReservoirVolume;
  }
}

void RegisterBogies(std::span<const TBogieRow> Rows, const std::string& Picture) {
  bool first = true;
  for (const TBogieRow& b : Rows) {
    const std::string picture = first ? Picture : std::string();
    // Threshold 600 with ThresholdDraw 100 gives 600 to 699. The sum must fit 16 bits.
    const int16_t threshold =
        static_cast<int16_t>(b.Threshold + (b.ThresholdDraw > 0 ? Random(b.ThresholdDraw) : 0));
    const TBogie& bogie = AddBogie(b.X, b.Y, b.AxleCount, b.Section, picture, 1.0f, threshold, b.EarthRelay);
    CheckLoaded(picture, bogie.Picture);
    first = false;
  }
}

void RegisterWheelsets(std::span<const TWheelsetRow> Rows, const TWheelsetKind& Kind,
                       const TPictureFolder& Folder) {
  bool first = true;
  for (const TWheelsetRow& w : Rows) {
    // Later wheelsets pass an empty name, which CheckLoaded leaves unchecked, so a missing picture
    // is reported once.
    const std::string picture = first ? PicturePath(Folder, Kind.Picture) : std::string();
    const int16_t overload =
        static_cast<int16_t>(w.OverloadCurrent + (w.OverloadDraw > 0 ? Random(w.OverloadDraw) : 0));
    const TWheelset& wheelset = AddWheelset(w.X, w.Y, Kind.MotorType, overload, w.Motor, w.OverloadElement,
                                            w.BrakeCylinder, w.Bogie, picture, Kind.Scale);
    CheckLoaded(picture, wheelset.Picture);
    first = false;
  }
}

void RegisterHandBrakes(std::span<const THandBrakeRow> Rows, const TPictureFolder& Folder) {
  for (const THandBrakeRow& h : Rows) {
    // Draw 4 gives 0 to -3, and only the 0 starts applied: one brake in four.
    const int8_t state = h.Draw > 0 ? static_cast<int8_t>(-Random(h.Draw)) : 0;
    THandBrake& brake = AddHandBrake(state, h.Wheelset, h.X, h.Y, 1.0f, 1);
    if (h.Released != nullptr) brake.Pictures[0] = LoadPictureAuto(PicturePath(Folder, h.Released), -1);
    if (h.Applied != nullptr) brake.Pictures[1] = LoadPictureAuto(PicturePath(Folder, h.Applied), -1);
  }
}

void RegisterMachines(std::span<const TMachineRow> Rows) {
  for (const TMachineRow& m : Rows)
    AddMachine(m.Page, m.X1, m.Y1, m.X2, m.Y2, m.HeatRate, m.CoolRate, m.Element, m.Cooling);
}

void RegisterCocks(std::span<const TCockRow> Rows) {
  for (const TCockRow& c : Rows) {
    // Start 3 gives 0 to 2 with Draw 1, and 0 to -2 with Draw -1.
    const int32_t start = c.Draw == 0 ? c.Start : c.Draw * Random(c.Start);
    AddCock(c.Id, c.X, c.Y, static_cast<int8_t>(start), c.Kind, c.Page, c.Scale, c.MaxPosition);
  }
}

void RegisterVolumes(std::span<const TVolumeRow> Rows) {
  for (const TVolumeRow& v : Rows) {
    TAirVolume& volume = AddAirVolume(v.Id, v.Volume, v.Pressure);
    if (v.SwitchElement != 0) {
      volume.OnPressure = v.OnPressure;
      volume.SwitchElement = v.SwitchElement;
      // A 0 is not written, so the volume keeps the off pressure it was registered with.
      if (v.OffPressure != 0.0f) volume.OffPressure = v.OffPressure;
    }
  }
}

void RegisterValves(std::span<const TValveRow> Rows) {
  for (const TValveRow& v : Rows) {
    AddAirPipe(v.Id, v.Source, v.Cock, v.Page, v.X, v.Y, v.Angle, v.Scale);
    // The valve's own volume, just appended; a refused valve has none.
    const int64_t own = v.Id < 0 ? -int64_t{v.Id} : v.Id;
    // Volumes are filed under the positive id, so valve -310 looks up 310; index 0 means there is
    // no volume to write to.
    if (v.SwitchElement == 0 || Air.VolumeIndex[own] == 0) continue;
    TAirVolume& volume = VolumeById(own);
    volume.OnPressure = v.OnPressure;
    volume.SwitchElement = v.SwitchElement;
  }
}

void RegisterGauges(std::span<const TGaugeRow> Rows, std::span<const TGaugeValue> Own) {
  for (const TGaugeRow& g : Rows) {
    // Stays null for an index outside Own. The gauge is still added, so the numbers of later
    // gauges hold.
    TGaugeValue value = nullptr;
    switch (g.Source) {
      case gsVolume: value = &VolumeById(g.Of).Pressure; break;  // kept as the record, not its address
      case gsMotorCurrent: value = &Gear.Wheelsets[g.Of].MotorCurrent; break;  // a fixed slot
      case gsOwn:
        if (g.Of >= 0 && static_cast<size_t>(g.Of) < Own.size()) value = Own[static_cast<size_t>(g.Of)];
        break;
    }
    AddGauge(value, g.Kind, g.Page, g.X, g.Y, g.Scale, g.Rate);
  }
}

void RegisterBreakers(std::span<const TBreakerRow> Rows) {
  for (const TBreakerRow& b : Rows) {
    // Draw 2 starts the breaker at 0 or 1 with equal chance.
    const uint8_t state = b.Draw > 0 ? static_cast<uint8_t>(Random(b.Draw)) : 0;
    AddBreaker(b.Element, b.X, b.Y, state, b.Page, b.Kind, b.Scale);
  }
}

void RegisterTerminals(std::span<const TTerminalRun> Runs) {
  for (const TTerminalRun& run : Runs) {
    if (const TTerminalGrid* g = run.Grid) {
      // With three rows and seven wires, two columns are full and the third gets only its top
      // terminal.
      const size_t rows = g->Ys.size();
      for (size_t c = 0; c < g->Xs.size(); ++c)
        for (size_t r = 0; r < rows && c * rows + r < g->Wires.size(); ++r)
          AddTerminal(g->Xs[c], g->Ys[r], g->Wires[c * rows + r], g->Page, g->Radius);
    }
    for (const TTerminalRow& t : run.Rows) {
      // A cut terminal is still registered, with wire 0, so it keeps its place on the page.
      const bool cut = t.Draw > 0 && Random(t.Draw) == 0;
      AddTerminal(t.X, t.Y, cut ? 0 : t.Wire, t.Page, t.Radius);
    }
    if (const TSwapGroup* g = run.Swap) {
      if (g->ReseedBefore) Randomize();
      // One draw decides the whole strip: by default it is swapped one time in five. Ys and the
      // chosen wire list must be at least as long as Xs, the only length the loop checks.
      const bool swapped = Random(g->SwapDraw) == g->SwapHit;
      for (size_t k = 0; k < g->Xs.size(); ++k)
        AddTerminal(g->Xs[k], g->Ys[k], swapped ? g->Swapped[k] : g->Wires[k], g->Page, g->Radius);
      if (g->ReseedAfter == srAlwaysAfter || (g->ReseedAfter == srAfterSwap && swapped)) Randomize();
    }
  }
}

void RegisterFaults(std::span<const TFaultRow> Rows) {
  for (const TFaultRow& f : Rows) AddFaultCandidate(f.Id, f.Kind);
}
