/*
 * Builds the small world the cab tests act on: flat-coloured picture files on disk, and table rows
 * whose boxes can be worked out from the sizes of those files. InstallCabTestLocomotive puts two
 * hooks into the model table; the load hook fills the circuit, air, cab, sheet and fault tables,
 * and the drawing hook places and sways the cab. With a real picture loader, WriteCabTestPictures
 * must have run first, since the load hook asks for files it writes. Rows refer to each other by
 * number, so ids and the order of registration matter.
 */
#include "cab_test_locomotive.h"

#include "core/air_tables.h"
#include "locos/common/cab_sway.h"
#include "core/cab_tables.h"
#include "core/circuit_tables.h"
#include "core/fault_tables.h"
#include "core/gear_tables.h"
#include "cab/input.h"
#include "core/loco_hooks.h"
#include "core/registry_support.h"
#include "base/settings.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "tools/sample/media.h"

namespace cab_test {

// AddGauge is handed this variable's address, so it must live longer than the load hook's call.
float CabTestGaugeValue = 5.0f;

namespace {

struct TPictureFile {
  const char* Path;
  int Width, Height;
  sample::Rgba Colour;
};

// Every picture at a size the tests work their boxes out from.
constexpr TPictureFile Pictures[] = {
    // The core's common textures the pages use.
    {"Data/loc/azv1a.bmp", 64, 159, {200, 0, 0}},      {"Data/loc/azv1b.bmp", 64, 159, {0, 200, 0}},
    {"Data/loc/add_jumper.bmp", 32, 24, {0, 0, 200}},  {"Data/loc/del_jumper.bmp", 48, 24, {0, 100, 200}},
    {"Data/loc/ventil0.bmp", 30, 20, {90, 90, 90}},    {"Data/loc/ventil1.bmp", 30, 20, {190, 190, 90}},
    {"Data/loc/manometr.bmp", 60, 60, {250, 250, 250}}, {"Data/loc/manometr_str.bmp", 60, 60, {20, 20, 20}},
    {"Data/loc/ognegas.bmp", 16, 16, {200, 30, 30}},   {"Data/loc/kolodka.bmp", 10, 20, {60, 60, 60}},
    {"Data/loc/azv2a.bmp", 64, 159, {200, 0, 0}},      {"Data/loc/azv2b.bmp", 64, 159, {0, 200, 0}},
    {"Data/loc/azv2c.bmp", 64, 159, {250, 250, 0}},    {"Data/loc/azv3a.bmp", 64, 159, {200, 0, 0}},
    {"Data/loc/azv3b.bmp", 64, 159, {0, 200, 0}},      {"Data/quit.bmp", 400, 200, {230, 230, 230}},
    {"data/loc/kran.jpg", 20, 20, {100, 100, 100}},
    // The test locomotive's own.
    {"Data/test/plan.bmp", PlanWidth, PlanHeight, {180, 200, 180}},
    {"Data/test/room.bmp", RoomWidth, RoomHeight, {180, 180, 200}},
    {"Data/test/sheet.bmp", SheetWidth, SheetHeight, {255, 255, 255}},
    {"Data/test/button0.bmp", 40, 40, {120, 120, 120}}, {"Data/test/button1.bmp", 40, 40, {220, 220, 220}},
    {"Data/test/brake0.bmp", 50, 60, {120, 60, 0}},    {"Data/test/brake1.bmp", 50, 60, {220, 60, 0}},
    {"Data/test/lamp.bmp", 30, 30, {250, 250, 120}},   {"Data/test/door.bmp", 100, 200, {100, 70, 40}},
    {"Data/test/fan1.bmp", 36, 36, {0, 150, 0}},       {"Data/test/fan2.bmp", 36, 36, {0, 170, 0}},
    {"Data/test/fan3.bmp", 36, 36, {0, 190, 0}},       {"Data/test/wheel.bmp", 40, 40, {40, 40, 40}},
    {"Data/test/bogie.bmp", 120, 30, {80, 80, 80}},
};

uint16_t Load(const char* File, int32_t Key = -1) { return LoadTablePicture(File, Key); }

}  // namespace

void WriteCabTestPictures(const std::filesystem::path& Root) {
  for (const TPictureFile& p : Pictures) {
    sample::Canvas c(p.Width, p.Height, p.Colour);
    c.Frame(0, 0, p.Width, p.Height, 1, {0, 0, 0});
    const std::filesystem::path file = Root / p.Path;
    // The cock's picture is listed under "data" and the others under "Data", so a case-sensitive
    // file system gets two folders; the call accepts a folder that already exists.
    std::filesystem::create_directories(file.parent_path());
    // The extension picks the encoder by an exact, case-sensitive match: anything but ".jpg" is
    // written as a BMP.
    if (file.extension() == ".jpg") {
      c.SaveJpg(file);
    } else {
      c.SaveBmp(file);
    }
  }
}

void CabTestLoad() {
  // Netlist: a closed source, the door interlock and a lamp.
  AddCircuitElement(ElementSource, ElementSource, 0, 1, 0, 0, 0, 0);
  AddCircuitElement(ElementDoor, ElementSource, 0, 1, 0, 0, 0, 0);
  AddCircuitElement(ElementLamp, ElementDoor, 1, 1, 0, 0, 0, 0);
  // No element registered here has the id 999.
  Circuit.GroundId = 999;

  // The source is the section's battery, charged: the solver seeds it every solve.
  TSection& s = AddSection(2, 0, ElementSource, 0, 100, 10, 0);
  s.BatteryCharge = 100;
  s.Pantograph1X = 600;
  s.Pantograph1Y = 100;
  s.Pantograph1Scale = 1.0f;
  // Volume 7 is named again by the wheelset, the air pipe and the leak candidate below; change the
  // number in all of them together.
  AddAirVolume(7, 19, 0);  // the wheelset's brake cylinder
  AddBogie(100, 300, 2, 1, "Data\\test\\bogie.bmp", 1.0f, 0, 0);
  AddWheelset(120, 330, MotorType202, 0, 0, 0, 7, 1, "Data\\test\\wheel.bmp", 1.0);

  // The plan is entered from the cab through (100, 100)-(200, 200); the room from the plan.
  AddWalkPage(0, 100, 100, 200, 200, "Data\\test\\plan.bmp", "План");
  // Pages are numbered in order of registration, so the plan is 1 and this room 2, the page number
  // the controls below are given.
  AddWalkPage(1, 300, 100, 400, 200, "Data\\test\\room.bmp", "Машинное отделение");
  View.ReturnToCabArea = {10, 500, 110, 580};
  View.StepOutArea = {150, 500, 250, 580};

  // Both button pictures are loaded once and their handles shared by all four switches.
  const uint16_t b0 = Load("Data\\test\\button0.bmp"), b1 = Load("Data\\test\\button1.bmp");
  TSwitch& push = AddSwitch(PushWithKey, 0, HotKeyPush, 0, 2, 100, 100, 1.0f);
  push.Pictures[0] = b0;
  push.Pictures[1] = b1;
  TSwitch& plain = AddSwitch(PushPlain, 0, 0, 0, 2, 200, 100, 1.0f);
  plain.Pictures[0] = b0;
  plain.Pictures[1] = b1;
  TSwitch& step = AddSwitch(Stepping, 0, HotKeyStep, 3, 2, 300, 100, 1.0f);
  step.Pictures[0] = b0;  // position 3 has no picture
  step.Pictures[1] = b1;
  step.Pictures[2] = b0;
  TSwitch& rotary = AddSwitch(Rotary, 0, HotKeyRotary, -3, 2, 400, 100, 1.0f);
  // Even positions get b0 and odd ones b1, so a turn by one position, say from 2 to 3, always
  // changes the picture.
  for (int i = 0; i <= 3; ++i) rotary.Pictures[i] = i % 2 ? b1 : b0;

  THandBrake& brake = AddHandBrake(-1, 1, 100, 300, 1.0f, 2);
  brake.Pictures[0] = Load("Data\\test\\brake0.bmp");
  brake.Pictures[1] = Load("Data\\test\\brake1.bmp");

  TIndicator& lamp = AddIndicator(ElementLamp, 2, 1, 1, 0, 200, 300, 1.0f);
  // The index runs below zero as well: all five states from -2 to 2 need a picture of their own,
  // here the same file.
  for (int i = -2; i <= 2; ++i) lamp.Pictures[i] = Load("Data\\test\\lamp.bmp");

  // The box is exactly the size of door.bmp: 600 - 500 = 100 wide and 500 - 300 = 200 high.
  TDoor& door = AddDoor(1, 2, 500, 300, 600, 500, ElementDoor, 1);
  door.Picture = Load("Data\\test\\door.bmp");

  // The pipe's id is the lamp's element number, 3; registering it also creates a one-litre volume
  // 3, fed from volume 7.
  AddAirPipe(ElementLamp, 7, 0, 2, 300, 300, 0, 1.0);
  // The two terminals sit on the source and the lamp, so a jumper between them bridges the door
  // interlock that lies between the two in the netlist.
  AddTerminal(700, 100, ElementSource, 2, 8);
  AddTerminal(700, 200, ElementLamp, 2, 8);
  AddBreaker(11, 100, 500, 1, 2, 1, 0.5f);
  AddBreaker(12, 200, 500, 1, 2, 2, 0.5f);
  AddBreaker(13, 300, 500, 0, 2, 3, 0.5f);
  // The name is only a stem: the files written for it are fan1.bmp, fan2.bmp and fan3.bmp.
  AddAuxMachine(ElementLamp, 400, 500, 2, "Data\\test\\fan", 1.0f, 255);
  AddMachine(1, 700, 300, 800, 400, 1.0f, 0.0f, 4, 0);  // an unpowered machine: a fire stays out
  AddGauge(&CabTestGaugeValue, 2, 2, 650, 700, 1.0f, 5);
  AddCock(1, 750, 750, 1, 0, 2, 1.0, 1);

  // The sheet: one shape of each kind and two overlapping hover areas.
  AddSchemePage("Data\\test\\sheet.bmp", "Тестовая схема");
  // Both door contacts start at (100, 100), but the open one ends at y 100 and the closed one at y
  // 120, which tells them apart when drawn.
  AddSchemeLine(ElementDoor, 1, 100, 100, 200, 100, lkShownOpen);
  AddSchemeLine(ElementDoor, 1, 100, 100, 200, 120, lkShownClosed);
  AddSchemeLine(ElementSource, 1, 50, 100, 100, 100, lkWire);
  AddSchemeLine(ElementLamp, 1, 300, 80, 340, 120, lkCrossedBox);
  // One unit wider than high, 41 by 40, so the middle falls at x 420.5, between whole coordinates.
  AddSchemeLine(ElementLamp, 1, 400, 80, 441, 120, lkCrossedCircle);
  AddSchemeLine(ElementLamp, 1, 500, 80, 540, 120, lkBox);
  AddSchemeLine(ElementLamp, 1, 600, 80, 640, 120, lkCircle);
  AddHoverArea(1, 290, 70, 350, 130, "Лампа");
  // Shares x 330 to 350 with the area before it, over the same y range; a point such as (340, 100)
  // lies in both.
  AddHoverArea(1, 330, 70, 460, 130, "Катушка");

  AddFaultCandidate(ElementDoor, tkBreak);
  AddFaultCandidate(ElementLamp, tkShort);
  // The number here is an air volume, while the two candidates above name circuit elements.
  AddFaultCandidate(7, tkLeak);

  View.DefaultEyeX = 0.25;
  View.DefaultEyeXWide = 0.5;
  View.DefaultViewYaw = -10;
}

// Ignores both view angles; the sway takes only the locomotive type, the distance and the speed.
// The cab is put at the origin before it is swayed.
void CabTestDrawCab(int32_t, int32_t) {
  Position3D(0, 0, 0);
  SwayCab(Cfg.LocomotiveType, Train.Distance, Train.SpeedMs);
}

void InstallCabTestLocomotive() {
  TLocoHooks& h = LocoModels[slChs4].Hooks;
  // Clears the whole set first, so no hook of the replaced model stays active beside the two set
  // below.
  h = TLocoHooks{};
  h.Load = CabTestLoad;
  h.DrawCab = CabTestDrawCab;
}

}  // namespace cab_test
