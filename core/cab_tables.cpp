/*
 * Fills the cab tables at load and lets the engine thread change the jumpers during a run. The Add
 * functions append a record, and switches, breakers and machines also enter its number in an index
 * by id. Doors and breakers write to their circuit element too, so that element must be registered
 * first. Jumper changes made through the Request functions are queued for stage B, and a pair of
 * counters keeps the waiting adds within the table's limit.
 */
#include "core/cab_tables.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/air_tables.h"
#include "core/circuit_tables.h"
#include "base/cp1251.h"
#include "core/registry_support.h"
#include "core/stage_requests.h"

TCabTables Cab;

namespace {

// The adds the engine thread has posted and those stage B has applied: the difference is what
// still waits. Each counter has one writer; the stage counts after it appends, and the poster reads
// that count before the table's, so its sum never falls short of what the table will hold.
int32_t JumperAddsPosted = 0;
TShared<int32_t> JumperAddsApplied = 0;

}  // namespace

// No jumper add may still be queued when this runs: applied afterwards, it would push the applied
// count above the posted one and make the waiting count negative.
void ResetCabTables() {
  JumperAddsPosted = 0;
  JumperAddsApplied = 0;
  Cab.Switches.Reset();
  Cab.SwitchIndex.Reset();
  Cab.WalkPages.Reset();
  Cab.Doors.Reset();
  Cab.Indicators.Reset();
  Cab.Terminals.Reset();
  Cab.Jumpers.Reset();
  Cab.Breakers.Reset();
  Cab.BreakerIndex.Reset();
  Cab.AuxMachines.Reset();
  Cab.Machines.Reset();
  Cab.MachineIndex.Reset();
  Cab.Gauges.Reset();
  Cab.CabLampLevels.fill(0.0);
}

namespace {

// The air-volume table grows while the loaders run: an address inside it is kept as record and
// field, which stay valid wherever the table moves. True when Address lies inside.
bool InVolumeTable(const void* Address, int32_t& Record, uint32_t& Field) {
  // The addresses are compared as integers because ordering pointers into unrelated objects is not
  // defined. The range starts at the zero record, so record 0 is a valid answer. Record and Field
  // are written only on success, which leaves the caller's "no record" value in place otherwise.
  const auto address = reinterpret_cast<uintptr_t>(Address);
  const auto first = reinterpret_cast<uintptr_t>(&Air.AirVolumes.Zero());
  const auto last = reinterpret_cast<uintptr_t>(Air.AirVolumes.end());
  if (!Address || address < first || address >= last) return false;
  const uintptr_t offset = address - first;
  Record = static_cast<int32_t>(offset / sizeof(TAirVolume));
  Field = static_cast<uint32_t>(offset % sizeof(TAirVolume));
  return true;
}

}  // namespace

// A value outside the volume table is kept by address, so it must outlive the gauge and never
// move. One inside it drops the pointer, and Read finds it by record and field.
TGaugeValue::TGaugeValue(const TShared<float>* Value) : Shared(Value) {
  if (InVolumeTable(Value, VolumeRecord, VolumeField)) Shared = nullptr;
}

TGaugeValue::TGaugeValue(const float* Value) : Stable(Value) {
  if (InVolumeTable(Value, VolumeRecord, VolumeField)) Stable = nullptr;
}

float TGaugeValue::Read() const {
  // The record is looked up again at each read, which is what keeps the gauge right after the
  // table has moved. Without a record the kept pointer is used, and a gauge with no source reads
  // 0.
  if (VolumeRecord >= 0) {
    const TAirVolume& v = Air.AirVolumes[VolumeRecord];
    // The pressure is the one field a stage writes; the others are set at load.
    if (VolumeField == offsetof(TAirVolume, Pressure)) return v.Pressure;
    float value;
    // The field is known only by its byte offset; copying the bytes avoids reading the record
    // through a pointer of another type.
    std::memcpy(&value, reinterpret_cast<const char*>(&v) + VolumeField, sizeof value);
    return value;
  }
  if (Shared) return *Shared;
  return Stable ? *Stable : 0.0f;
}

TSwitch& AddSwitch(int32_t Id, int8_t Position, uint16_t HotKey, int8_t MaxPosition, uint8_t Page,
                   int16_t X, int16_t Y, float Scale) {
  // Both checks come before the append, so a refused switch leaves the table and the index as they
  // were. The caller still gets a reference to write to.
  if (!Cab.SwitchIndex.InRange(Id)) {
    RefuseRegistration("AddSwitch", "орган " + std::to_string(Id) + " вне пределов 0..900000");
    return RefusedRecord<TSwitch>();
  }
  if (Cab.Switches.Count() >= MaxSwitches) {
    RefuseRegistration("AddSwitch", "орган " + std::to_string(Id) + ": больше 32767 органов");
    return RefusedRecord<TSwitch>();
  }
  TSwitch& s = Cab.Switches.Append();
  s.Id = Id;
  s.MaxPosition = MaxPosition;
  // Only the upper end is limited: Position 5 with MaxPosition 3 starts at 3, while a MaxPosition
  // of 0 or below leaves Position as given.
  s.Position = (MaxPosition > 0 && MaxPosition < Position) ? MaxPosition : Position;
  s.HotKey = HotKey;
  s.Page = Page;
  s.X = X;
  s.Y = Y;
  s.Scale = Scale;
  s.RepeatDelay = 0;
  // Records are numbered from 1, so the count after the append is the new record's number. The
  // limit checked above keeps it within int16_t.
  Cab.SwitchIndex.Set(Id, static_cast<int16_t>(Cab.Switches.Count()));
  return s;
}

TWalkPage& AddWalkPage(uint8_t ParentPage, int16_t HotX1, int16_t HotY1, int16_t HotX2,
                       int16_t HotY2, std::string_view Picture, std::string_view Title) {
  // The picture is settled before the append, while the last record is still the previous page. An
  // empty name reuses that page's picture; on the first page it leaves 0, no picture.
  uint16_t picture = 0;
  if (!Picture.empty()) {
    picture = LoadTablePicture(Picture, -1);
  } else if (Cab.WalkPages.Count() > 0) {
    picture = Cab.WalkPages[Cab.WalkPages.Count()].Picture;
  }
  TWalkPage& p = Cab.WalkPages.Append();
  p.Picture = picture;
  p.Title = Utf8Left(Title, 50);
  p.ParentPage = ParentPage;
  p.HotX1 = HotX1;
  p.HotY1 = HotY1;
  p.HotX2 = HotX2;
  p.HotY2 = HotY2;
  const TPictureSize size = TablePictureSize(picture);
  p.Width = size.Width;
  p.Height = size.Height;
  return p;
}

TDoor& AddDoor(uint8_t State, uint8_t Page, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2,
               int32_t InterlockElement, uint8_t HingeSide) {
  TDoor& d = Cab.Doors.Append();
  // Any State above 1 counts as closed. A door that starts open also opens its interlock below,
  // whereas a closed one leaves the interlock's state alone.
  d.Closed = State > 1 ? 1 : State;
  d.Page = Page;
  d.X1 = X1;
  d.Y1 = Y1;
  d.X2 = X2;
  d.Y2 = Y2;
  d.InterlockElement = InterlockElement;
  d.HingeSide = HingeSide;
  // Only a registered interlock: an unknown id must not open the zero record, which is the
  // return node of the models without an element 999.
  if (d.Closed == 0 && InterlockElement > 0 && ElementExists(InterlockElement)) {
    ElementById(InterlockElement).Closed = 0;
  }
  return d;
}

TIndicator& AddIndicator(int32_t ElementId, uint8_t Page, uint8_t CanSetOn, uint8_t CanSetOff,
                         uint8_t ResetOnClick, int16_t X, int16_t Y, float Scale) {
  TIndicator& i = Cab.Indicators.Append();
  // A negative id means an inverted indicator of the positive element: -412 gives element 412 with
  // Inverted 1. The negation is done in 64 bits because INT32_MIN has no positive int32_t; it ends
  // as INT32_MAX.
  const int64_t id = ElementId;
  i.ElementId = static_cast<int32_t>(id < 0 ? (-id > INT32_MAX ? INT32_MAX : -id) : id);
  i.Inverted = ElementId < 0 ? 1 : 0;
  i.Page = Page;
  i.CanSetOn = CanSetOn;
  i.CanSetOff = CanSetOff;
  i.ResetOnClick = ResetOnClick;
  i.X = X;
  i.Y = Y;
  i.Scale = Scale;
  return i;
}

TTerminal& AddTerminal(int16_t X, int16_t Y, int32_t WireId, uint8_t Page, uint8_t Radius) {
  TTerminal& t = Cab.Terminals.Append();
  t.X = X;
  t.Y = Y;
  t.WireId = WireId;
  t.Page = Page;
  t.Radius = Radius;
  return t;
}

TBreaker& AddBreaker(int32_t ElementId, int16_t X, int16_t Y, uint8_t State, uint8_t Page,
                     uint8_t Kind, float Scale) {
  if (!Cab.BreakerIndex.InRange(ElementId)) {
    RefuseRegistration("AddBreaker",
                       "автомат " + std::to_string(ElementId) + " вне пределов 0..100000");
    return RefusedRecord<TBreaker>();
  }
  if (Cab.Breakers.Count() >= MaxBreakers) {
    RefuseRegistration("AddBreaker",
                       "автомат " + std::to_string(ElementId) + ": больше 32767 автоматов");
    return RefusedRecord<TBreaker>();
  }
  TBreaker& b = Cab.Breakers.Append();
  b.ElementId = ElementId;
  b.X = X;
  b.Y = Y;
  b.On = State > 0 ? 1 : 0;
  // A kind 2 breaker closes its contact only while both On and Latched are 1, so it has to start
  // latched or its handle would switch nothing at first.
  b.Latched = 1;
  b.Page = Page;
  b.Kind = Kind;
  b.Scale = Scale;
  Cab.BreakerIndex.Set(ElementId, static_cast<int16_t>(Cab.Breakers.Count()));
  // The breaker is the consumer of a circuit that has no other load.
  if (ElementExists(ElementId)) ElementById(ElementId).LoadWeight = 100;
  return b;
}

TAuxMachine& AddAuxMachine(int32_t ElementId, int16_t X, int16_t Y, uint8_t Page,
                           std::string_view FramePrefix, float Scale, uint8_t Alpha) {
  if (Cab.AuxMachines.Full()) {
    RefuseRegistration("AddAuxMachine",
                       "машина " + std::to_string(ElementId) + ": больше 15 вспомогательных машин");
    return RefusedRecord<TAuxMachine>();
  }
  // Taken before the append, this is the number of the machine whose frames are reused when
  // FramePrefix is empty. A prefix "fan" loads fan1.bmp, fan2.bmp and fan3.bmp.
  const int32_t previous = Cab.AuxMachines.Count();
  TAuxMachine m;
  m.ElementId = ElementId;
  m.X = X;
  m.Y = Y;
  m.Page = Page;
  m.Scale = Scale;
  m.Alpha = Alpha;
  m.AnimCounter = 10;
  for (int i = 1; i <= 3; ++i) {
    if (!FramePrefix.empty()) {
      m.Frames[i] =
          LoadTablePicture(std::string(FramePrefix) + std::to_string(i) + ".bmp", 0xFF0000);
    } else if (previous > 0) {
      m.Frames[i] = Cab.AuxMachines[previous].Frames[i];
    }
  }
  // Append returns a pointer, and dereferencing it relies on the Full check at the top.
  return *Cab.AuxMachines.Append(m);
}

TMachine& AddMachine(uint8_t Page, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, float HeatRate,
                     float CoolRate, int32_t ElementId, int32_t CoolingElement) {
  if (!Cab.MachineIndex.InRange(ElementId)) {
    RefuseRegistration("AddMachine",
                       "машина " + std::to_string(ElementId) + " вне пределов 0..2000000");
    return RefusedRecord<TMachine>();
  }
  if (Cab.Machines.Count() >= MaxMachines) {
    RefuseRegistration("AddMachine",
                       "машина " + std::to_string(ElementId) + ": больше 32767 машин");
    return RefusedRecord<TMachine>();
  }
  // StepFires adds HeatRate once per simulated second while the element is powered: at 0.5, with
  // no cooling and no earth fault, a cold machine catches fire after 200 seconds. A CoolingElement
  // of 0 or below means no cooling.
  TMachine& m = Cab.Machines.Append();
  m.Page = Page;
  m.X1 = X1;
  m.Y1 = Y1;
  m.X2 = X2;
  m.Y2 = Y2;
  m.HeatRate = HeatRate;
  m.CoolRate = CoolRate;
  m.ElementId = ElementId;
  m.CoolingElement = CoolingElement;
  Cab.MachineIndex.Set(ElementId, static_cast<int16_t>(Cab.Machines.Count()));
  return m;
}

TGauge& AddGauge(TGaugeValue Value, uint8_t Kind, uint8_t Page, int16_t X, int16_t Y, float Scale,
                 int8_t Rate) {
  TGauge& g = Cab.Gauges.Append();
  g.Value = Value;
  g.Kind = Kind;
  g.Page = Page;
  g.X = X;
  g.Y = Y;
  g.Scale = Scale;
  g.Rate = Rate;
  g.Shown = 0.0;
  return g;
}

TJumper* AddJumper(int32_t FromTerminal, int32_t ToTerminal, uint8_t Page) {
  TJumper j;
  j.FromTerminal = FromTerminal;
  j.ToTerminal = ToTerminal;
  j.Page = Page;
  return Cab.Jumpers.Append(j);
}

void RemoveLastJumper() { Cab.Jumpers.RemoveLast(); }

void SetLastJumperEnd(int32_t ToTerminal) {
  const int32_t n = Cab.Jumpers.Count();
  // Jumpers are numbered from 1, so the count is also the last one's number; an empty table is
  // left alone.
  if (n > 0) Cab.Jumpers[n].ToTerminal = ToTerminal;
}


bool RequestAddJumper(int32_t FromTerminal, int32_t ToTerminal, uint8_t Page) {
  // The acquire pairs with the release in the queued add: once an add is counted as applied, its
  // jumper is visible in Count. If stage B appends between the two reads, that jumper is counted
  // twice, so the request may be refused early but the limit is never passed.
  const int32_t waiting = JumperAddsPosted - JumperAddsApplied.LoadAcquire();
  if (Cab.Jumpers.Count() + waiting >= MaxJumpers) return false;
  ++JumperAddsPosted;
  // The arguments are captured by value because the request runs after this function has returned.
  PostStageRequest(TStageQueue::B, [=] {
    AddJumper(FromTerminal, ToTerminal, Page);
    // Counting must follow the append; the other way round, an add could briefly be missing from
    // both numbers. Only stage B writes this counter, so read-then-store loses nothing.
    JumperAddsApplied.StoreRelease(JumperAddsApplied + 1);
  });
  return true;
}

void RequestLastJumperEnd(int32_t ToTerminal) {
  // The end goes to whichever jumper is last when stage B runs this, not when it was posted.
  PostStageRequest(TStageQueue::B, [=] { SetLastJumperEnd(ToTerminal); });
}

// The counters track adds alone, so a removal does not touch them. Until stage B runs it, the
// jumper still counts towards the limit.
void RequestRemoveLastJumper() { PostStageRequest(TStageQueue::B, [] { RemoveLastJumper(); }); }
