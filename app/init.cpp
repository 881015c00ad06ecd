// The init procedure builds the whole run once, in a fixed order that later steps rely on; the
// free procedure takes it down at the end of the engine loop and writes the exit files.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/circuit_solver.h"
#include "core/circuit_tables.h"
#include "base/engine_procs.h"
#include "base/load_errors.h"
#include "core/loco_hooks.h"
#include "core/model_tables.h"
#include "engine/paths.h"
#include "app/process.h"
#include "core/resources.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/sim_state.h"
#include "app/sim_thread.h"
#include "app/strip_writer.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "devices/lpt_cab.h"
#include "devices/message_log.h"
#include "devices/network.h"
#include "devices/sound.h"
#include "world/exterior_parts.h"
#include "world/instructor_events.h"
#include "world/objects.h"
#include "locos/common/load_files.h"
#include "world/scenario.h"
#include "world/signals.h"
#include "world/track.h"
#include "world/traffic.h"
#include "world/world_files.h"
#include "core/world_state.h"

namespace {

constexpr int32_t MaxRegularElementId = 9'000'000;

// The cab folder word and the individual locomotive: "chs4\" + LocNum. A LocNum that is not one
// plain folder name is reported here, once, and counts as empty.
std::string CabFolder() {
  const TLocoModel* model = FindLocoModel(Cfg.LocomotiveType);
  ReportUnsafeLocNum();
  return CabDataFolder(model != nullptr ? model->CabFolderWord : "");
}

void LoadCommonResources(const std::string& Rp, const std::string& F) {
  const std::string route = "routes\\" + Rp;
  const bool m62 = Cfg.LocomotiveType == LocoM62;
  for (const std::string& file : {
           route + "\\models\\sky.dmd", "Data\\" + F + "\\_skor.dmd",
           std::string("Data\\loc\\strelka_skor.dmd"), std::string("Data\\loc\\strelka_skor_time.dmd"),
           std::string("Data\\loc\\pisec1.dmd"), std::string("Data\\loc\\pisec2.dmd"),
           std::string("Data\\loc\\skor_privod1.dmd"), std::string("Data\\loc\\skor_privod2.dmd"),
           std::string("Data\\loc\\ls.dmd"), std::string("Data\\loc\\ls_b.dmd"),
           std::string("Data\\loc\\ls_k.dmd"), std::string("Data\\loc\\ls_kzh.dmd"),
           std::string("Data\\loc\\ls_zh.dmd"), std::string("Data\\loc\\ls_z.dmd"),
           std::string("Data\\loc\\raz_kran.dmd"), "Data\\" + F + "\\_254pod.dmd",
           "Data\\" + F + "\\_254ruk.dmd", "Data\\" + F + "\\_395pod.dmd", "Data\\" + F + "\\_epk.dmd",
           std::string("Data\\loc\\tp_podstavka.dmd"), std::string("Data\\loc\\tp_ski.dmd"),
           std::string("Data\\loc\\tp_lever1bot.dmd"), std::string("Data\\loc\\tp_lever1top.dmd"),
           std::string("Data\\loc\\tp_lever2bot.dmd"), std::string("Data\\loc\\tp_lever2top.dmd"),
           std::string(m62 ? "Data\\loc\\kolpara_tepl.dmd" : "Data\\loc\\kolpara_el.dmd"),
           std::string("Data\\loc\\kolodka.dmd"), std::string("Data\\loc\\l13u_podstavka.dmd"),
           std::string("Data\\loc\\l13u_ski.dmd"), std::string("Data\\loc\\l13u_lever1bot.dmd"),
           std::string("Data\\loc\\l13u_lever1top.dmd"), std::string("Data\\loc\\l13u_lever2bot.dmd"),
           std::string("Data\\loc\\l13u_lever2top.dmd"), "Data\\" + F + "\\_395ruk.dmd"}) {
    LoadCommonModel(file);
  }
  const struct {
    std::string File;
    int32_t Key;
  } textures[] = {
      {route + "\\textures\\sky_night.bmp", -1}, {"data\\loc\\kran.jpg", 0},
      {"Data\\loc\\azv1a.bmp", -1},              {"Data\\loc\\azv1b.bmp", -1},
      {"Data\\loc\\add_jumper.bmp", 255},        {"Data\\loc\\del_jumper.bmp", 255},
      {"Data\\loc\\smoke.bmp", -1},              {"Data\\loc\\dark.tga", -1},
      {"Data\\loc\\ventil0.bmp", 0xFF0000},      {"Data\\loc\\ventil1.bmp", 0xFF0000},
      {"Data\\loc\\manometr.bmp", 0xFF0000},     {"Data\\loc\\manometr_str.bmp", 0xFF0000},
      {"Data\\loc\\ognegas.bmp", -1},            {"Data\\loc\\kolodka.bmp", 0xFF0000},
      {"Data\\loc\\azv2a.bmp", -1},              {"Data\\loc\\azv2b.bmp", -1},
      {"Data\\loc\\azv2c.bmp", -1},              {"Data\\loc\\fire1.tga", -1},
      {"Data\\loc\\fire2.tga", -1},              {"Data\\loc\\fire3.tga", -1},
      {"Data\\rain.tga", -1},                    {"Data\\quit.bmp", -1},
      {"Data\\loc\\azv3a.bmp", -1},              {"Data\\loc\\azv3b.bmp", -1},
      {"Data\\" + F + "\\_skor.bmp", -1},        {"Data\\" + F + "\\_skor.bmp", -1},
      {"Data\\loc\\ls.bmp", -1},                 {"Data\\" + F + "\\_254_395.bmp", -1},
      {"Data\\" + F + "\\_epk.bmp", -1},         {"Data\\loc\\2sls1.bmp", -1},
      {m62 ? "Data\\loc\\kolpara_tepl.bmp" : "Data\\loc\\kolpara_el.bmp", -1},
      {route + "\\textures\\sky_sunrise.bmp", -1}, {route + "\\textures\\sky_day.bmp", -1},
      {route + "\\textures\\sky_sunset.bmp", -1},
  };
  for (const auto& t : textures) LoadCommonTexture(t.File, t.Key);
}

// The route's sky and signal lamps: the engine hands back a handle for a file it cannot read, so
// each is looked for and a missing one is a load error.
// The load errors on screen from the start, in the message log: how many, and the first of them;
// errors.log lists them all when the run ends.
void ShowLoadErrors() {
  const std::vector<std::string> errors = LoadErrorList();
  if (errors.empty()) return;
  AddMessage("Ошибки загрузки: " + std::to_string(errors.size()) + " (все в errors.log рядом с Settings.ini)");
  const size_t shown = std::min<size_t>(errors.size(), MessageLineCount - 1);
  for (size_t i = 0; i < shown; ++i) AddMessage(errors[i]);
}

void CheckElementIds() {
  std::unordered_map<int32_t, int32_t> seen;
  for (int32_t i = 1; i <= Circuit.Elements.Count(); ++i) {
    const int32_t id = Circuit.Elements[i].Id;
    if (!seen.emplace(id, i).second) Sim.DuplicateElementId = id;
    if (id > MaxRegularElementId) Sim.ExcessElementId = id;
  }
}

}  // namespace

void InitProc() {
  // errors.log takes each load error as it comes, so a start that hangs or dies still says why.
  if (const auto file = ResolvePath("errors.log")) StartLoadErrorLog(file->string());
  // 1-2: draw distance, masses and the cars' brake tables; the recorder's needle at rest.
  ResetRecorderState();
  Sim.DrawDistance = Cfg.WeakComputer ? 500 : 750;
  Sim.WagonsMass = RunValues.WagonsAmount * WagonInertiaMass;
  Sim.TrainPipeVolume = RunValues.WagonsAmount * 10.0;
  const TLocoModel* model = FindLocoModel(Cfg.LocomotiveType);
  Sim.LocoMassPerSection = model != nullptr ? model->MassPerSection : 0;

  // 3-5: fonts and the common resources.
  const std::string F = CabFolder();
  const std::optional<std::string> routeDir = RouteFolder();
  const std::string Rp = routeDir ? Cfg.RoutePath : std::string();
  ApplyLoadBudgets();
  Res.Font2D = LoadFontChecked("Data\\font.dft");
  Res.Font3D = CreateFont3D("Times New Roman");
  LoadCommonResources(Rp, F);

  // 6-8: instructor events, signal lamps, the route.
  RegisterInstructorEvents();
  const std::string route = "routes\\" + Rp;
  Res.SignalLampModel = static_cast<int32_t>(LoadModelChecked(route + "\\models\\siglight.dmd"));
  const char* lamps[] = {"redlight.bmp", "yellowlight.bmp", "greenlight.bmp", "whitelight.bmp"};
  for (int i = 0; i < 4; ++i)
    Res.SignalLampTextures[i + 1] = static_cast<int32_t>(LoadTextureChecked(route + "\\textures\\" + lamps[i], -1));
  LoadTrafficRef("data\\traffic\\");
  LoadTracks(route);
  LoadRouteMap(route);

  // 9: the console and its commands.
  CreateConsole(Res.Font2D, 0.5, 0);
  RegisterCommandProcedure("quit", QuitEngine);
  RegisterCommandValue("speed", &Sim.ConsoleSpeed, 2000, -2000);
  RegisterCommandValue("hour", &Sim.ConsoleHour, 24, 1);
  RegisterCommandValue("goto", &Sim.ConsoleGoto, 10000, 0);

  // 10: the cars' models, air-conditioned cars first.
  for (int32_t w = 1; w <= RunValues.WagonsAmount; ++w) {
    const char* kind = w <= RunValues.WagonsWithCondition ? "cup_wagon" : "plac_wagon";
    TWagon& car = Traffic.Wagons[w];
    car.Texture = KindTexture(kind);
    car.NightTexture = KindNightTexture(kind);
    car.Model = KindModel(kind);  // a kind without a model is reported once, however many cars
  }

  // 11-12: couplers, signals, sounds, fog, the cars' air distributor.
  Train.CouplerSlackMax = static_cast<float>((RunValues.WagonsAmount + 1) * 0.1);
  Train.CouplerTension = 0.0f;
  Train.TrackPos = 1;
  LoadSignals(route);
  InitSound();
  World.FogTarget = 2000;
  World.FogDistance = 2000;
  TAirDistributor& cars = Air.TrainAirDistributor;
  cars.BrakePipe.Volume = 10.0f;
  cars.AuxReservoir.Volume = 78.0f;
  cars.ReferenceChamber.Volume = 1.0f;
  cars.ValveChamber.Volume = 0.5f;
  cars.WorkingChamber.Volume = 1.5f;
  cars.BrakeCylinder.Volume = 23.0f;
  if (Cfg.Scenery > 3) {
    cars.BrakePipe.Pressure = 3.5f;
    cars.AuxReservoir.Pressure = 3.5f;
    cars.ValveChamber.Pressure = 3.5f;
  }

  // 13-14: the locomotive, then the check of its element ids.
  LocoLoad();
  CheckElementIds();

  // 15: the start position, 10 m back against the direction of travel.
  Train.TravelDirection = Cfg.Route == 1 ? 1 : Cfg.Route == 2 ? -1 : 0;
  Sim.StartSegment = Cfg.StartMeter;
  if (!RouteTrack().Contains(Cfg.StartMeter)) {
    AddLoadError("начальный отрезок " + std::to_string(Cfg.StartMeter) + " вне пути");
    Sim.StartSegment = 1;
  }
  if (!SegmentCarries(Sim.StartSegment, static_cast<uint8_t>(Cfg.Route), World.TrackCrossover))
    AddLoadError("поезд не установлен: отрезок " + std::to_string(Sim.StartSegment) + " не входит в путь");
  PlaceHeadAtSegment(Sim.StartSegment, -10.0 * Train.TravelDirection);
  TSection& s1 = Gear.Sections[1];
  Train.CameraYaw = s1.Heading;
  s1.DrawX = s1.X;
  s1.DrawY = s1.Y;

  // 16-19: traffic, batteries, the train diagram, the contact wire.
  if (!RunValues.MultiPlayer) PlaceTrafficTrain();
  for (TSection& s : Gear.Sections) s.BatteryCharge = 0.98f * s.BatteryCapacity;
  const int32_t cell = Cfg.ScreenWidth / (RunValues.WagonsAmount + Gear.Sections.Count() + 3);
  Sim.TrainDiagramCellWidth = std::min(cell, Cfg.ScreenWidth / 12);
  Cab.Jumpers.Reset();
  AddCircuitElement(CatenaryElement, CatenaryElement, 0, 1, 0, 0, 0, 0);
  PrepareCircuits();

  // 20-22: the strip header, the eye, the scenario.
  if (Run.StripEnabled) WriteStripHeader();
  SetStartView(Cfg.ScreenWidth, Cfg.ScreenHeight);
  if (Cfg.Scenery > 3 && !RunValues.MultiPlayer) {
    LoadScenario();
    CabControls.BriefingShown = 1;
  }

  ShowLoadErrors();

  // 23-24: the simulation thread, then the network.
  StartSimulationThread();
  if (RunValues.MultiPlayer) NetConnect();
}

void FreeProc() {
  // No stage starts any more; a running one is waited for before anything it uses is released.
  const bool stagesStopped = StopSimulationThread();
  if (stagesStopped) {
    DoneSound();
    // F7 switches the panel off but keeps its connection: it is released here either way.
    FreeLptCab();
    LocoFree();
    FreeCommonTextures();
  }
  if (Run.StripEnabled) WriteStripTrailer();
  if (const auto file = ResolvePath("errors.log")) WriteLoadErrors(file->string());
  if (RunValues.MultiPlayer) NetDisconnect();
}
