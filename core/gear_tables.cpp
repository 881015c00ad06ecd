/*
 * Holds the single set of running-gear tables and the functions that append to it. A registration
 * checks its limits, fills a local record, appends it and returns a reference to the stored copy;
 * a refusal is reported through RefuseRegistration and yields a scratch record. Because the tables
 * count from 1, the count taken before an append is also the index of the latest record, from
 * which bogies, wheelsets and hand brakes inherit pictures. The order of registration therefore
 * matters.
 */
#include "core/gear_tables.h"

#include <string>

#include "base/pascal.h"
#include "core/registry_support.h"

TGearTables Gear;

void ResetGearTables() {
  Gear.Sections.Reset();
  Gear.Bogies.Reset();
  Gear.Wheelsets.Reset();
  Gear.HandBrakes.Reset();
  // The map holds hand brake indices, so it is cleared with their table; a leftover entry would
  // lead a wheelset to a record of the last run.
  Gear.WheelsetHandBrake.Fill(0);
}

TSection& AddSection(uint8_t EnergyDivisor, int32_t FeedElement, int32_t BatteryElement,
                     int32_t ChargerElement, int32_t BatteryCapacity, int32_t Pantograph1,
                     int32_t Pantograph2) {
  TSection s;
  s.EnergyDivisor = EnergyDivisor;
  s.FeedElement = FeedElement;
  s.BatteryElement = BatteryElement;
  s.ChargerElement = ChargerElement;
  s.BatteryCapacity = static_cast<float>(BatteryCapacity);
  s.Pantograph1 = Pantograph1;
  s.Pantograph2 = Pantograph2;
  TAirDistributor& d = s.AirDistributor;
  d.BrakePipe.Volume = 15.0f;
  d.AuxReservoir.Volume = 57.0f;
  d.ReferenceChamber.Volume = 1.0f;
  d.ValveChamber.Volume = 0.5f;
  d.WorkingChamber.Volume = 1.5f;
  d.BrakeCylinder.Volume = 19.0f;
  TSection* added = Gear.Sections.Append(s);
  if (!added) {
    // The limit is spelled out in the text and has to change together with MaxSections.
    RefuseRegistration("AddSection", "больше 4 секций");
    return RefusedRecord<TSection>();
  }
  return *added;
}

TBogie& AddBogie(int16_t X, int16_t Y, uint8_t AxleCount, uint8_t Section, std::string_view Picture,
                 float Scale, int16_t Threshold, int32_t VoltageRelay) {
  const int32_t previous = Gear.Bogies.Count();
  // Tested before the picture is loaded, so a refused bogie loads no texture.
  if (Gear.Bogies.Full()) {
    RefuseRegistration("AddBogie", "больше 4 тележек");
    return RefusedRecord<TBogie>();
  }
  TBogie b;
  b.X = X;
  b.Y = Y;
  b.AxleCount = AxleCount;
  b.Section = Section;
  b.Scale = Scale;
  b.Threshold = Threshold;
  b.VoltageRelay = VoltageRelay;
  b.Direction = 1;
  // With an empty name the first bogie has nothing to inherit and its Picture stays 0.
  if (!Picture.empty()) {
    b.Picture = LoadTablePicture(Picture, 0xFF0000);
  } else if (previous > 0) {
    b.Picture = Gear.Bogies[previous].Picture;
  }
  return *Gear.Bogies.Append(b);
}

TWheelset& AddWheelset(int16_t X, int16_t Y, int16_t MotorType, int16_t OverloadCurrent,
                       int32_t MotorElement, int32_t OverloadElement, int32_t BrakeCylinder,
                       uint8_t Bogie, std::string_view Picture, double Scale) {
  const int32_t previous = Gear.Wheelsets.Count();
  if (Gear.Wheelsets.Full()) {
    RefuseRegistration("AddWheelset", "больше 12 колёсных пар");
    return RefusedRecord<TWheelset>();
  }
  TWheelset w;
  w.X = X;
  w.Y = Y;
  w.MotorType = MotorType;
  w.OverloadCurrent = OverloadCurrent;
  w.MotorElement = MotorElement;
  w.OverloadElement = OverloadElement;
  w.BrakeCylinder = BrakeCylinder;
  w.Bogie = Bogie;
  w.Scale = static_cast<float>(Scale);
  if (!Picture.empty()) {
    w.Picture = LoadTablePicture(Picture, 0xFF0000);
  } else if (previous > 0) {
    w.Picture = Gear.Wheelsets[previous].Picture;
  }
  // Needs w.Picture settled first, loaded or inherited. A picture 128 high at Scale 0.5 gives 128
  // * 0.5 / 2 = 32; picture 0 has height 0, hence Radius 0.
  w.Radius = RoundTo<uint16_t>(TablePictureSize(w.Picture).Height * Scale / 2.0);
  return *Gear.Wheelsets.Append(w);
}

THandBrake& AddHandBrake(int8_t State, uint8_t Wheelset, int16_t X, int16_t Y, float Scale,
                         uint8_t Page) {
  // Tested before the append, otherwise a refused wheelset number would leave a hand brake in the
  // table that no map entry reaches.
  if (!Gear.WheelsetHandBrake.Has(Wheelset)) {
    RefuseRegistration("AddHandBrake",
                       "колёсная пара " + std::to_string(Wheelset) + " вне пределов 1..18");
    return RefusedRecord<THandBrake>();
  }
  const int32_t previous = Gear.HandBrakes.Count();
  if (Gear.HandBrakes.Full()) {
    RefuseRegistration("AddHandBrake", "больше 4 ручных тормозов");
    return RefusedRecord<THandBrake>();
  }
  THandBrake h;
  h.Applied = State >= 0 ? 1 : 0;
  h.X = X;
  h.Y = Y;
  h.Scale = Scale;
  h.Page = Page;
  if (previous > 0) {
    h.Pictures[0] = Gear.HandBrakes[previous].Pictures[0];
    h.Pictures[1] = Gear.HandBrakes[previous].Pictures[1];
  }
  THandBrake& added = *Gear.HandBrakes.Append(h);
  // After the append the count is the new record's index, 1 for the first, so 0 stays free for
  // "none". A second hand brake on the same wheelset replaces the first in the map, though both
  // records remain.
  Gear.WheelsetHandBrake[Wheelset] = static_cast<int8_t>(Gear.HandBrakes.Count());
  return added;
}
