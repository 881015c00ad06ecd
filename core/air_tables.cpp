/*
 * Fills the air tables and the maps that turn an id into a table position. Each registration
 * checks its id before appending, so a refused one leaves the tables untouched and hands back a
 * separate record. Positions start at 1, which makes the count after an append the new record's
 * position.
 */
#include "core/air_tables.h"

#include <string>

#include "core/registry_support.h"

TAirTables Air;

void ResetAirTables() {
  // Tables and maps are cleared together because the maps hold table positions, which would
  // otherwise lead to the wrong records.
  Air.AirVolumes.Reset();
  Air.VolumeIndex.Reset();
  Air.AirPipes.Reset();
  Air.Cocks.Reset();
  Air.CockIndex.Reset();
  Air.TrainAirDistributor = TAirDistributor{};
}

TAirVolume& AddAirVolume(int32_t Id, float Volume, float Pressure) {
  if (!Air.VolumeIndex.InRange(Id)) {
    RefuseRegistration("AddAirVolume", "объём " + std::to_string(Id) + " вне пределов 1..200000");
    return RefusedRecord<TAirVolume>();
  }
  TAirVolume& v = Air.AirVolumes.Append();
  v.Id = Id;
  v.Volume = Volume;
  v.Pressure = Pressure;
  // For a repeated id only the map moves on; the earlier record stays in the table.
  Air.VolumeIndex.Set(Id, Air.AirVolumes.Count());
  return v;
}

TAirPipe& AddAirPipe(int32_t Id, int32_t SourceVolume, int32_t CockId, uint8_t Page, int16_t X,
                     int16_t Y, int16_t Angle, double Scale) {
  // Widened before negating, since the lowest 32-bit value has no positive counterpart. Id -57
  // gives volume 57, and Id 0 is refused below.
  const int64_t volumeId = Id < 0 ? -static_cast<int64_t>(Id) : Id;
  // The valve cannot work without its own volume: refuse both together.
  if (!Air.VolumeIndex.InRange(volumeId)) {
    RefuseRegistration("AddAirPipe",
                       "клапан " + std::to_string(Id) + ": объём вне пределов 1..200000");
    return RefusedRecord<TAirPipe>();
  }
  TAirPipe& p = Air.AirPipes.Append();
  p.Active = 0;
  p.Id = Id;
  p.SourceVolume = SourceVolume;
  p.CockId = CockId;
  p.Page = Page;
  p.X = X;
  p.Y = Y;
  p.Angle = Angle;
  p.Scale = static_cast<float>(Scale);
  AddAirVolume(static_cast<int32_t>(volumeId), 1.0f, 0.0f);
  return Air.AirPipes[Air.AirPipes.Count()];
}

TCock& AddCock(int32_t Id, int16_t X, int16_t Y, int8_t Position, uint8_t Kind, uint8_t Page,
               double Scale, uint8_t MaxPosition) {
  if (!Air.CockIndex.InRange(Id)) {
    RefuseRegistration("AddCock", "кран " + std::to_string(Id) + " вне пределов 1..110000");
    return RefusedRecord<TCock>();
  }
  TCock& c = Air.Cocks.Append();
  c.Id = Id;
  c.X = X;
  c.Y = Y;
  // -1 has to be caught before the general negative case. A start of 2 also becomes 1, even when
  // MaxPosition is 2.
  if (Position > 1 || Position == -1) {
    c.Position = 1;
  } else if (Position < 0) {
    c.Position = 0;
  } else {
    c.Position = Position;
  }
  c.Kind = Kind;
  c.Page = Page;
  c.Scale = static_cast<float>(Scale);
  c.MaxPosition = MaxPosition;
  // TrainEndCock reads position 1 directly, so the order of registration matters.
  Air.CockIndex.Set(Id, Air.Cocks.Count());
  return c;
}
