// The draw procedure: the sky by the time of day, the world and the trains seen from the driver's
// eye in section 1, the locomotive's cab, and then in screen pixels the overlays, the console, the
// page shown, fire, smoke, the schematic sheet, the briefing, the quit dialog, the cursor and the
// message log.
#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/breakers.h"
#include "cab/cab_pages.h"
#include "base/engine_procs.h"
#include "core/loco_hooks.h"
#include "core/model_tables.h"
#include "cab/overlays.h"
#include "base/pascal.h"
#include "app/process.h"
#include "core/resources.h"
#include "base/run_state.h"
#include "cab/scheme_sheets.h"
#include "base/settings.h"
#include "base/run_values.h"
#include "core/sim_state.h"
#include "base/tessaroth_header.h"
#include "core/train_state.h"
#include "core/view_state.h"
#include "core/cab_controls.h"
#include "devices/network.h"
#include "world/scenario.h"
#include "core/world_state.h"
#include "world/world_draw.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr uint32_t White = 0xFFFFFF, Black = 0x000000, Red = 0x0000FF, HoverYellow = 0x00FFFF;

int32_t Alpha(double Value) { return static_cast<int32_t>(std::clamp(Value, 0.0, 255.0)); }

uint32_t CommonTexture(int32_t Index) { return Res.CommonTextures[Index]; }

void DrawPicture(uint32_t Texture, double X, double Y, double W, double H, int32_t AlphaValue) {
  DrawTexture2D(Texture, X, Y, W, H, 0.0, AlphaValue, White, 0, 0, 0);
}

// The OpenGL state around the world is set directly; without a context (the headless engine)
// there is nothing to set.
bool HaveGlContext() { return SDL_GL_GetCurrentContext() != nullptr; }

// A sky layer: drawn while ClockHour lies in [From, To]; fading in over the two hours from FadeIn
// and out over the two hours from FadeOut (-1: no fade).
struct TSkyLayer {
  int32_t Texture, From, To, FadeIn, FadeOut;
};

// Neighbouring layers share their change hours, and table order is drawing order, so the incoming
// sky lies over the outgoing one: at 4:30 night is drawn at 255 - 2 * 30 = 195, then sunrise at 2
// * 30 = 60. Night needs two rows because a span cannot run past midnight.
const TSkyLayer SkyLayers[] = {
    {TexNightSky, 0, 5, -1, 4},     {TexSunriseSky, 4, 8, 4, 7}, {TexDaySky, 7, 19, 7, 18},
    {TexSunsetSky, 18, 22, 18, 21}, {TexNightSky, 21, 23, 21, -1},
};

void DrawSky() {
  BeginObj3D();
  RotateX(View.ViewAngleY - Train.CameraPitch * 180 / Pi);
  RotateZ(45 - View.ViewAngleX);
  // The clock's share of the turn is zero at noon: 43200 * 15 / 3600 - 180 = 0.
  RotateZ(Run.TimeOfDay * 15 / 3600 - 180 + Train.CameraYaw);  // 15 degrees an hour
  const int32_t hour = RunValues.ClockHour, minutes = RunValues.ClockHour * 60 + RunValues.ClockMinute;
  for (const TSkyLayer& layer : SkyLayers) {
    if (hour < layer.From || hour > layer.To) continue;
    SetTexture(CommonTexture(layer.Texture));
    if (layer.FadeIn >= 0 && hour >= layer.FadeIn && hour < layer.FadeIn + 2) {
      Color3D(White, 2 * (minutes - layer.FadeIn * 60), 0, 0);
    } else if (layer.FadeOut >= 0 && hour >= layer.FadeOut && hour < layer.FadeOut + 2) {
      Color3D(White, 255 - 2 * (minutes - layer.FadeOut * 60), 0, 0);
    }
    DrawModel(Res.CommonModels[ModelSky], 0, 1);
  }
  DeactiveLight(-1);
  EndObj3D();
}

void DrawSections() {
  const TSection& s1 = Gear.Sections[1];
  for (int32_t i = 1; i <= Gear.Sections.Count(); ++i) {
    const TSection& s = Gear.Sections[i];
    BeginObj3D();
    Position3D(s.DrawX, s.DrawY, s.Z);
    // Section 1 turns with the smoothed camera yaw, the angle the view itself uses, so the leading
    // body stays lined up with the eye while the heading changes.
    RotateZ(90 - (i == 1 ? Train.CameraYaw : s.Heading));
    RotateX(-s.Pitch * 180 / Pi);
    if (World.Night == 1)
      SetLight(0, s1.DrawX, s1.DrawY, s1.Z + 3.0, White, 500 * Train.HeadlightLevel, 0, 0.1);
    LocoDrawRunningGear(static_cast<uint8_t>(i));
    DeactiveLight(-1);
    EndObj3D();
  }
}

// The sway is applied in the outer block, so sky, world and cab tilt together; a crashed train
// gets none. The cab comes after the rain, so the rain is not painted over it.
void Draw3D() {
  const TSection& s1 = Gear.Sections[1];
  BeginObj3D();
  if (!Train.Crashed) ApplyCabSway();
  DrawSky();

  // The world, seen from the driver's eye in section 1.
  const double h = s1.Heading * Pi / 180;
  BeginObj3D();
  RotateX(View.ViewAngleY - Train.CameraPitch * 180 / Pi);
  RotateZ(45 - View.ViewAngleX);
  RotateZ(Train.CameraYaw);
  // Turns the eye's offset by the heading into world axes: EyeX 1 and EyeY 2 give a shift of (2,
  // -1) at heading 0 and (1, 2) at 90 degrees.
  Position3D(View.EyeX * std::sin(h) + View.EyeY * std::cos(h), -View.EyeX * std::cos(h) + View.EyeY * std::sin(h),
             View.EyeZ);
  // Shifts the world by minus the drawn head, the point where DrawSections puts section 1, so the
  // body does not slide against the eye while DrawX and DrawY lag behind X and Y.
  Position3D(View.CabEyeOffsetX * std::sin(h) - s1.DrawX, View.CabEyeOffsetY * std::cos(h) - s1.DrawY,
             View.CabEyeOffsetZ - s1.Z);
  const bool gl = HaveGlContext();
  if (gl) {
    // Fragments with alpha of 0.5 or less are dropped, so they leave no depth behind to hide what
    // is drawn later.
    glAlphaFunc(GL_GREATER, 0.5f);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
  }
  DrawWorld();
  // Faint parts of the own body then blend instead of vanishing. The test stays off for DrawTrains
  // too; the next Draw3D turns it on again.
  if (gl && View.EyeX > -1.0 && View.EyeX < 2.2) glDisable(GL_ALPHA_TEST);  // the eye is inside the body
  DrawSections();
  DrawTrains();
  EndObj3D();

  if (View.RainLevel > 1) {
    Begin2D();
    // Two copies one screen height apart slide down together and keep the screen covered: at
    // counter 10 of 40 and height 1080 they start at 270 and -810.
    const double y = Round(Train.FrameCounter * Cfg.ScreenHeight / Run.TicksPerSecond);
    const int32_t alpha = World.Night == 1 ? View.RainLevel / 2 : View.RainLevel;
    DrawPicture(CommonTexture(TexRain), 0, y, Cfg.ScreenWidth, Cfg.ScreenHeight, alpha);
    DrawPicture(CommonTexture(TexRain), 0, y - Cfg.ScreenHeight, Cfg.ScreenWidth, Cfg.ScreenHeight, alpha);
    End2D();
  }

  // ShowCabInterior 0 hides the cab just while EyeX is between -1.3 and 2.5; with EyeX at 5 it is
  // drawn regardless.
  if (!(View.ShowCabInterior == 0 && View.EyeX > -1.3 && View.EyeX < 2.5)) {
    BeginObj3D();
    LocoDrawCab(View.ViewAngleX, View.ViewAngleY);
    EndObj3D();
  }
  EndObj3D();
}

void DrawFires() {
  const TWalkPage& plan = Cab.WalkPages[1];
  // The counter runs from 0 to 40, so f0 runs from 0 to 5 and f passes twice through 0, 1, 2:
  // counter 30 gives f0 4 and f 1. The three fire textures must keep consecutive indices.
  const int32_t f0 = static_cast<int32_t>(Round(Train.FrameCounter / 7.5));
  const int32_t f = f0 > 2 ? f0 - 3 : f0;
  for (const TMachine& m : Cab.Machines) {
    if (m.FireState != 1) continue;
    const int32_t size = m.X2 - m.X1;
    DrawPicture(CommonTexture(TexFire1 + f), m.X1 + plan.OffsetX, m.Y2 - size + plan.OffsetY, size, size,
                Alpha(2 * FireState.SmokeLevel + 50));
  }
}

void DrawPageLayer() {
  DrawCabView();
  if (CabControls.CurrentPage == 1 && FireState.SmokeLevel > 10) DrawFires();
  LocoDrawPageOverlays();
  if (World.Night == 1) {
    int32_t x = 0, y = 0;
    GetMousePos(&x, &y);
    const double w = Cfg.ScreenWidth;
    // Centred on the mouse and twice the screen width each way, the picture still reaches the
    // screen's far edges with the pointer in a corner, if the screen is at least as wide as high.
    // CabLightOn 1 lowers its alpha from 255 to 175.
    DrawPicture(CommonTexture(TexPageDark), x - w, y - w, 2 * w, 2 * w, 255 - 80 * CabIndications.CabLightOn);
  }
}

void DrawSmoke() {
  const double y = -Round(Train.FrameCounter * Cfg.ScreenHeight / Run.TicksPerSecond);
  const int32_t alpha = Alpha(FireState.SmokeLevel);
  DrawPicture(CommonTexture(TexSmoke), 0, y, Cfg.ScreenWidth, Cfg.ScreenHeight, alpha);
  DrawPicture(CommonTexture(TexSmoke), 0, Cfg.ScreenHeight + y, Cfg.ScreenWidth, Cfg.ScreenHeight, alpha);
}

void DrawBriefing() {
  const auto& brief = Scenario.BriefingLines;
  const auto& limits = Scenario.RestrictionTexts;
  // Reading brief[0] needs a non-empty briefing, which Draw2D checks before the call.
  const double width = GetTextWidth(Res.Font2D, brief[0].c_str(), 0.75) + 5;
  const double height = static_cast<double>(brief.size() + limits.size()) * 20 + 10;
  DrawRectangle2D(0, 0, width, height, White, 255, 1);
  for (size_t i = 0; i < brief.size(); ++i)
    DrawText2D(Res.Font2D, 5, static_cast<double>(i) * 20, brief[i].c_str(), Black, 255, 0.75);
  // The restrictions carry on the row count: after 4 briefing lines the first one stands at y 80.
  for (size_t j = 0; j < limits.size(); ++j)
    DrawText2D(Res.Font2D, 3, static_cast<double>(j + brief.size()) * 20, limits[j].c_str(), Black, 255, 0.75);
}

void DrawQuitDialog() {
  TTextureInfo info{};
  GetTextureInfo(&info, CommonTexture(TexQuitDialog));
  const int32_t w = info.Width, h = info.Height;
  const double l = static_cast<double>(Round(Cfg.ScreenWidth / 2.0 - w / 2.0));
  const double t = static_cast<double>(Round(Cfg.ScreenHeight / 2.0 - h / 2.0));
  // A delay of 5 gives shade 40 and picture 125, a delay of 0 gives 80 and 250. A delay above 10
  // makes the value negative, which Alpha turns into 0.
  const int32_t fade = 10 - CabControls.KeyRepeatDelay;  // fades in over the ten ticks after Esc
  DrawRectangle2D(0, 0, Cfg.ScreenWidth, Cfg.ScreenHeight, Black, Alpha(fade * 8), 1);
  DrawRectangle2D(l + 10, t + 10, w, h, Black, Alpha(fade * 8), 1);
  DrawPicture(CommonTexture(TexQuitDialog), l, t, w, h, Alpha(fade * 25));
  int32_t x = 0, y = 0;
  GetMousePos(&x, &y);
  const double top = t + h / 2;  // the two answers: lower-left and lower-right quarters
  const bool lowerHalf = y > top && y < top + h / 2;
  if (lowerHalf && x > l && x < l + w / 2) DrawRectangle2D(l, top, w / 2, h / 2, HoverYellow, 100, 1);
  // The right edge is the sum of two integer halves, matching the rectangle drawn: a width of 401
  // gives 200 + 200. The comparisons are strict, so a pointer on the middle line lights neither
  // answer.
  if (lowerHalf && x > l + w / 2 && x < l + w / 2 + w / 2)
    DrawRectangle2D(l + w / 2, top, w / 2, h / 2, HoverYellow, 100, 1);
}

void DrawCursor() {
  int32_t x = 0, y = 0;
  GetMousePos(&x, &y);
  const TPoint2D tip{x, y};
  const TPoint2D right{x + 10, y + 10};
  const TPoint2D left{x, y + 10};
  const TPoint2D triangle[] = {tip, right, left};
  DrawPolygon2D(triangle, 2, Red, 255);
  DrawLine2D(tip.X, tip.Y, right.X, right.Y, White, 255, 1.0, 0);
  DrawLine2D(right.X, right.Y, left.X, left.Y, White, 255, 1.0, 0);
  DrawLine2D(left.X, left.Y, tip.X, tip.Y, White, 255, 1.0, 0);
}

// Drawing order is stacking order: smoke covers an open page but not the sheet, the briefing or
// the quit dialog, and the cursor follows all of these.
void Draw2D() {
  Begin2D();
  DrawOverlay();
  DrawConsole();
  if (CabControls.CurrentPage > 0) DrawPageLayer();
  if (FireState.SmokeLevel > 10) DrawSmoke();
  DrawSchemeSheet();
  if (CabControls.BriefingShown && !Scenario.BriefingLines.empty()) DrawBriefing();
  if (CabControls.QuitDialogState == 1) DrawQuitDialog();
  if (CabControls.CurrentSheet > 0 || CabControls.CurrentPage > 0 || (CabControls.CursorMode == 1 && CabControls.CurrentPage == 0) ||
      CabControls.QuitDialogState == 1)
    DrawCursor();
  const double left = Cfg.ScreenWidth - 300;
  if (RunValues.MultiPlayer) {
    const std::string own = "Игра по сети, поезд №" + std::to_string(NetOwnTrainNumber());
    DrawText2D(Res.Font2D, left, 2, own.c_str(), White, 192, 0.75);
    DrawText2D(Res.Font2D, left, 20, NetOtherTrainText().c_str(), White, 192, 0.75);
  }
  DrawMessageLog();
  // Last: the safety device's line stays whole over every band, line, log and box above.
  DrawVigilanceCue();
  End2D();
}

}  // namespace

// Nods the view by 5 degrees per unit of acceleration, up to doubled while the couplers are
// between their ends. With slack 1.1 and tension 0.55, pulling or braking gives f = 2; pulling at
// 0.22 gives 5, cut to 2, and fully stretched gives 1. The 0.01 margins keep the divisors away
// from zero.
void ApplyCabSway() {
  const double slack = Train.CouplerSlackMax, tension = Train.CouplerTension;
  double f = 1.0;
  if (Train.Acceleration > 0 && tension > 0.01) f = slack / tension;
  if (Train.Acceleration < 0 && tension < slack - 0.01) f = slack / (slack - tension);
  f = std::min(f, 2.0);
  View.SwayPitchTarget = Train.Acceleration * 5 * f;
  SmoothTowards(View.SwayPitch, View.SwayPitchTarget, 2);
  RotateX(View.SwayPitch);
}

// With a page open and DrawWorldBehindPages 0 the whole 3D pass is skipped, and with it the step
// of the sway, which keeps its last value until the world is drawn again.
void DrawProc() {
  if (!(CabControls.CurrentPage > 0 && View.DrawWorldBehindPages == 0)) Draw3D();
  Draw2D();
}
