// Every instructor event acts: the ChS4's drive block of docs/trainee-guide.md, played through the
// headless program binary in lockstep as the README sweep plays it, with one event's keys pressed at
// a set moment (standing before the start, or at 40 km/h before the brake), against the same drive
// with a wait of the same length in their place. Each case asserts what the event shows in what the
// run writes or draws: the strip (speed, brake pipe, cab-signal lamp, distance), the frames the
// run draws (world objects, signal lamps, the cab's gauges, the view, the F9 column, the message
// log), the sounds it plays and errors.log.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "base/sound_slots.h"
#include "tests/sweep/readme_drive.h"
#include "tests/sweep/sweep_world.h"

namespace sweep {
namespace {

constexpr int32_t Chs4 = 523;
constexpr int Seed = 1;
// A fault that keeps the train standing plays the block's ways back in full before the run ends.
constexpr int64_t MaxTicks = 40 * 60 * 20;
constexpr int PressTicks = 6 + 10;  // a press step: 0.15 s held, 0.25 s let go

// ---------------------------------------------------------------------------------------------
// What a run wrote and drew.

// One strip row, as the recorder writes it: "Distance;Speed;EpkHold;AlsnLamp;Time;Pressure;...".
struct TRow {
  double Metres = 0;
  int Kmh = 0;
  int Epk = 0;
  int Lamp = 0;
  double Pipe = 0;
};

// Each line of the run's strip after its header, told whether it is of the trailer (the last lines,
// in Russian words) or a row.
template <class F>
void ForStripLines(const std::filesystem::path& Root, F Take) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(Root / "strips", ec)) {
    std::istringstream in(ReadFile(e.path()));
    std::string line;
    for (int n = 0; std::getline(in, line); ++n) {
      if (n < 6 || line.empty()) continue;
      const auto first = static_cast<unsigned char>(line[0]);
      Take(line, first == 0xD0 || first == 0xCD);
    }
  }
}

std::vector<TRow> StripOf(const std::filesystem::path& Root) {
  std::vector<TRow> rows;
  ForStripLines(Root, [&rows](const std::string& Line, bool Trailer) {
    TRow r;
    char time[32] = {};
    if (!Trailer && std::sscanf(Line.c_str(), "%lf;%d;%d;%d;%31[^;];%lf;", &r.Metres, &r.Kmh, &r.Epk, &r.Lamp, time,
                                &r.Pipe) == 6)
      rows.push_back(r);
  });
  return rows;
}

// A model drawn in the world: where the transform last put it, and what, with which picture.
struct TDrawn {
  double X = 0, Y = 0, Z = 0;
  int Model = 0, Frame = 0;
  unsigned Texture = 0;
  bool operator<(const TDrawn& O) const {
    return std::tie(X, Y, Z, Model, Frame, Texture) < std::tie(O.X, O.Y, O.Z, O.Model, O.Frame, O.Texture);
  }
};

// The placed objects of a frame: a model drawn right after a move to a point of the world (the
// signals' lamps, the cab and the cars are drawn after relative moves, which are left out).
std::vector<TDrawn> WorldObjects(const std::vector<std::string>& Frame) {
  std::vector<TDrawn> out;
  TDrawn at;
  bool placed = false;
  for (const std::string& line : Frame) {
    double x, y, z;
    int m, f;
    unsigned t;
    if (std::sscanf(line.c_str(), "Position3D %lf %lf %lf", &x, &y, &z) == 3) {
      placed = std::fabs(x) > 50 || std::fabs(y) > 50;
      at = {x, y, z};
    } else if (placed && std::sscanf(line.c_str(), "SetTexture %u", &t) == 1) {
      at.Texture = t;
    } else if (placed && std::sscanf(line.c_str(), "DrawModel %d %d", &m, &f) == 2) {
      at.Model = m;
      at.Frame = f;
      out.push_back(at);
      placed = false;
    }
  }
  return out;
}

// What the event's run draws that the baseline's frame at the same tick does not.
std::vector<TDrawn> Extra(const std::vector<TDrawn>& Event, const std::vector<TDrawn>& Base) {
  std::multiset<TDrawn> base(Base.begin(), Base.end());
  std::vector<TDrawn> extra;
  for (const TDrawn& d : Event) {
    const auto it = base.find(d);
    if (it != base.end()) {
      base.erase(it);
    } else {
      extra.push_back(d);
    }
  }
  return extra;
}

int CountLines(const std::vector<std::string>& Frame, const std::string& Prefix) {
  return static_cast<int>(std::count_if(Frame.begin(), Frame.end(),
                                        [&](const std::string& l) { return l.rfind(Prefix, 0) == 0; }));
}

struct TRun {
  TDriveResult Drive;
  std::vector<TRow> Strip;
  std::string Trailer;  // the strip's last lines (the energy, the faults and jumpers), in UTF-8
  std::string Errors;
  std::string Sounds;   // the sounds the run played, a line "play <slot>" each
};

// The strip's trailer lines, which StripOf leaves out.
std::string TrailerOf(const std::filesystem::path& Root) {
  std::string trailer;
  ForStripLines(Root, [&trailer](const std::string& Line, bool Trailer) {
    if (Trailer) trailer += Cp1251ToUtf8(Line) + "\n";
  });
  return trailer;
}

// ---------------------------------------------------------------------------------------------
// The drive with the event's keys.

enum class TMoment { Standing, Moving };

std::vector<TStep> DriveBlock() {
  std::map<int32_t, std::vector<TStep>> scripts;
  std::string error;
  if (!ReadmeDriveScripts(ReadFile(CABSIM_TRAINEE_GUIDE), scripts, error) || !scripts.count(Chs4)) return {};
  return scripts.at(Chs4);
}

// The wait the event's keys take their time from, so that the drive's timing stays the baseline's
// (the random start's draws fall on the same ticks): standing, the wait for the main reservoir
// before the start; moving, the first wait after the brake step (the service application).
size_t MomentIndex(const std::vector<TStep>& Steps, TMoment When) {
  bool braking = false;
  for (size_t i = 0; i < Steps.size(); ++i) {
    const TStep& s = Steps[i];
    braking = braking || s.Kind == TStep::BrakeStop;
    if (s.Kind != TStep::Wait) continue;
    if (When == TMoment::Standing && s.Ticks >= 30 * 40) return i;
    if (When == TMoment::Moving && braking) return i;
  }
  return Steps.size();
}

TStep Press(const std::string& Keys) {
  TStep s;
  s.Kind = TStep::Press;
  std::istringstream in(Keys);
  for (std::string k; std::getline(in, k, '+');) s.Keys.push_back(k);
  s.Ticks = 6;
  s.Text = "press " + Keys;
  return s;
}

TStep Wait(int Ticks) {
  TStep s;
  s.Kind = TStep::Wait;
  s.Ticks = Ticks;
  return s;
}

TStep Look() {
  TStep s;
  s.Kind = TStep::Look;
  return s;
}

// The block with the presses of Keys at the start of the moment's wait, in Slots presses' time (a
// slot without a key waits as long), a look before them, after each and after every step from there
// on, and the steps of After at the end.
std::vector<TStep> WithKeys(const std::vector<TStep>& Steps, TMoment When, const std::vector<std::string>& Keys,
                            size_t Slots, const std::vector<TStep>& After) {
  const size_t at = MomentIndex(Steps, When);
  if (at >= Steps.size() || Keys.size() > Slots) return {};
  std::vector<TStep> out(Steps.begin(), Steps.begin() + static_cast<std::ptrdiff_t>(at));
  out.push_back(Look());
  for (size_t k = 0; k < Slots; ++k) {
    out.push_back(k < Keys.size() ? Press(Keys[k]) : Wait(PressTicks));
    out.push_back(Look());
  }
  out.push_back(Wait(Steps[at].Ticks - PressTicks * static_cast<int>(Slots)));
  out.push_back(Look());
  for (size_t i = at + 1; i < Steps.size() + After.size(); ++i) {
    out.push_back(i < Steps.size() ? Steps[i] : After[i - Steps.size()]);
    out.push_back(Look());
  }
  return out;
}

TRun Drive(const std::vector<TStep>& Steps, const std::string& Settings) {
  TRun run;
  const std::filesystem::path world = SampleWorld();
  const std::filesystem::path root = world.empty() ? world : NewRunFolder(world, Chs4, Settings);
  if (root.empty()) {
    run.Drive.Failures.push_back("no run folder");
    return run;
  }
  // The program writes the sounds it plays beside the strip (the run hears none); the run's
  // process takes the switch from this one's environment.
  setenv("TESSAROTH_SOUND_LOG", "sounds.log", 1);
  run.Drive = DriveProgram(Steps, CABSIM_HEADLESS_PROGRAM, root, Seed, MaxTicks);
  run.Strip = StripOf(root);
  run.Trailer = TrailerOf(root);
  run.Errors = ReadFile(root / "errors.log");
  run.Sounds = ReadFile(root / "sounds.log");
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return run;
}

// ---------------------------------------------------------------------------------------------
// The checks: what the event's run shows against the baseline's.

using TCheck = std::function<void(const TRun& Event, const TRun& Base)>;

double LowestPipe(const std::vector<TRow>& Strip, bool Standing) {
  double low = 100;
  for (const TRow& r : Strip)
    if (!Standing || r.Metres == 0) low = std::min(low, r.Pipe);
  return low;
}

// The brake pipe, on the strip, falls below Bar before the train moves (the baseline's stays charged).
TCheck PipeFallsStanding(double Bar) {
  return [Bar](const TRun& E, const TRun& B) {
    ASSERT_FALSE(E.Strip.empty());
    EXPECT_LT(LowestPipe(E.Strip, true), Bar);
    EXPECT_GT(B.Strip.back().Pipe, Bar);
  };
}

// At the end the brake pipe stands at least Bar lower than the baseline's.
TCheck PipeLowerAtTheEnd(double Bar) {
  return [Bar](const TRun& E, const TRun& B) {
    ASSERT_FALSE(E.Strip.empty() || B.Strip.empty());
    EXPECT_LT(E.Strip.back().Pipe, B.Strip.back().Pipe - Bar)
        << E.Strip.back().Pipe << " against " << B.Strip.back().Pipe;
  };
}

// The service brake no longer stops the train: the baseline stands, the event's run is still above
// Kmh Metres further on.
TCheck BrakeDoesNotStop(int Kmh, double Metres) {
  return [Kmh, Metres](const TRun& E, const TRun& B) {
    ASSERT_FALSE(E.Strip.empty() || B.Strip.empty());
    EXPECT_EQ(B.Strip.back().Kmh, 0);
    bool on = false;
    for (const TRow& r : E.Strip) on = on || (r.Metres > B.Strip.back().Metres + Metres && r.Kmh > Kmh);
    EXPECT_TRUE(on) << "the event's run ends at " << E.Strip.back().Metres << " m, " << E.Strip.back().Kmh
                    << " km/h; the baseline's stops at " << B.Strip.back().Metres << " m";
  };
}

// Some frame after the moment draws at least Count world objects the baseline's at that look does not.
TCheck PlacesObjects(size_t Count) {
  return [Count](const TRun& E, const TRun& B) {
    ASSERT_EQ(E.Drive.Looks.size(), B.Drive.Looks.size());
    size_t most = 0;
    for (size_t i = 1; i < E.Drive.Looks.size(); ++i)
      most = std::max(most, Extra(WorldObjects(E.Drive.Looks[i].Frame), WorldObjects(B.Drive.Looks[i].Frame)).size());
    EXPECT_GE(most, Count);
  };
}


// Some frame after the moment has more lines starting with Prefix than the baseline's at that look.
TCheck MoreLines(const std::string& Prefix) {
  return [Prefix](const TRun& E, const TRun& B) {
    ASSERT_EQ(E.Drive.Looks.size(), B.Drive.Looks.size());
    bool more = false;
    for (size_t i = 1; i < E.Drive.Looks.size(); ++i)
      more = more || CountLines(E.Drive.Looks[i].Frame, Prefix) > CountLines(B.Drive.Looks[i].Frame, Prefix);
    EXPECT_TRUE(more) << "no frame with more \"" << Prefix << "\" lines";
  };
}

// Some frame after the moment differs from the baseline's at that look.
TCheck FrameDiffers() {
  return [](const TRun& E, const TRun& B) {
    ASSERT_EQ(E.Drive.Looks.size(), B.Drive.Looks.size());
    bool differs = false;
    for (size_t i = 1; i < E.Drive.Looks.size(); ++i) differs = differs || E.Drive.Looks[i].Frame != B.Drive.Looks[i].Frame;
    EXPECT_TRUE(differs);
  };
}

// The cab-signal lamp on the strip differs from the baseline's, row for row, in more than Rows rows.
TCheck LampChanges(int Rows = 3) {
  return [Rows](const TRun& E, const TRun& B) {
    int differ = 0;
    for (size_t i = 0; i < std::min(E.Strip.size(), B.Strip.size()); ++i) differ += E.Strip[i].Lamp != B.Strip[i].Lamp;
    EXPECT_GT(differ, Rows) << "rows whose cab-signal lamp differs";
  };
}

// The train, on the strip, stops at least Metres further than the baseline's.
TCheck StopsFurther(double Metres) {
  return [Metres](const TRun& E, const TRun& B) {
    ASSERT_FALSE(E.Strip.empty() || B.Strip.empty());
    EXPECT_GT(E.Strip.back().Metres, B.Strip.back().Metres + Metres)
        << E.Strip.back().Metres << " m against " << B.Strip.back().Metres << " m";
  };
}

// The train, on the strip, has come less far than the baseline's at the same row, by Metres.
TCheck FallsBehind(double Metres) {
  return [Metres](const TRun& E, const TRun& B) {
    bool behind = false;
    for (size_t i = 0; i < std::min(E.Strip.size(), B.Strip.size()); ++i)
      behind = behind || E.Strip[i].Metres < B.Strip[i].Metres - Metres;
    EXPECT_TRUE(behind);
  };
}

// The brake pipe, on the strip, stands higher than the baseline's at the same row, by Bar.
TCheck PipeHigher(double Bar) {
  return [Bar](const TRun& E, const TRun& B) {
    bool higher = false;
    for (size_t i = 0; i < std::min(E.Strip.size(), B.Strip.size()); ++i)
      higher = higher || E.Strip[i].Pipe > B.Strip[i].Pipe + Bar;
    EXPECT_TRUE(higher);
  };
}

// Once the train has moved, the brake pipe on the strip falls at some row at least Bar lower than
// the baseline's ever falls (its service application).
TCheck PipeVented(double Bar) {
  return [Bar](const TRun& E, const TRun& B) {
    const auto lowest = [](const std::vector<TRow>& Strip) {
      double low = 100;
      for (const TRow& r : Strip)
        if (r.Metres > 1) low = std::min(low, r.Pipe);
      return low;
    };
    EXPECT_LT(lowest(E.Strip), lowest(B.Strip) - Bar) << lowest(E.Strip) << " bar against " << lowest(B.Strip);
  };
}

double Apart(const TDrawn& A, const TDrawn& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

// The traffic train as the frames draw it: the model of the one world object the baseline draws at
// another place at its second look than at its first (the train standing in both, all else placed
// stands), and where a frame draws that model apart from the train's own cars (drawn wherever it is).
struct TTraffic {
  bool Found = false;
  TDrawn At;
};

TTraffic TrafficIn(const std::vector<std::string>& Frame, const TRun& Base) {
  TTraffic t;
  const auto& looks = Base.Drive.Looks;
  if (looks.size() < 2) return t;
  const std::vector<TDrawn> moved = Extra(WorldObjects(looks[1].Frame), WorldObjects(looks[0].Frame));
  if (moved.size() != 1) return t;
  std::vector<TDrawn> same;
  for (const TDrawn& d : WorldObjects(Frame))
    if (d.Model == moved[0].Model) same.push_back(d);
  // The train's own cars are drawn with the same model, 25 m apart; the traffic train has none near.
  std::vector<TDrawn> here;
  for (const TDrawn& d : same)
    if (std::none_of(same.begin(), same.end(), [&](const TDrawn& o) { return &o != &d && Apart(o, d) < 30; }))
      here.push_back(d);
  if (here.size() != 1) return t;
  t.Found = true;
  t.At = here[0];
  return t;
}

// The traffic train's drawn place against the baseline's: Judge gets, for every look after the keys,
// how far (straight, in metres) the event's and the baseline's are from where the baseline's stood at
// the look before them.
using TTrafficJudge = std::function<void(const std::vector<double>& E, const std::vector<double>& B)>;
TCheck TrafficDrawn(TTrafficJudge Judge) {
  return [Judge](const TRun& E, const TRun& B) {
    ASSERT_EQ(E.Drive.Looks.size(), B.Drive.Looks.size());
    ASSERT_GE(B.Drive.Looks.size(), 3u);
    const TTraffic from = TrafficIn(B.Drive.Looks[0].Frame, B);
    ASSERT_TRUE(from.Found) << "no traffic train drawn before the keys";
    std::vector<double> e, b;
    for (size_t i = 1; i < E.Drive.Looks.size(); ++i) {
      const TTraffic te = TrafficIn(E.Drive.Looks[i].Frame, B), tb = TrafficIn(B.Drive.Looks[i].Frame, B);
      if (!te.Found || !tb.Found) continue;
      e.push_back(Apart(te.At, from.At));
      b.push_back(Apart(tb.At, from.At));
    }
    ASSERT_GE(e.size(), 3u) << "looks that draw both runs' traffic trains";
    Judge(e, b);
  };
}

// At the last look the event's traffic train has run at least Metres further than the baseline's
// (Metres below 0: fallen behind it by as much).
TCheck TrafficRunsFurther(double Metres) {
  return TrafficDrawn([Metres](const std::vector<double>& E, const std::vector<double>& B) {
    if (Metres >= 0) {
      EXPECT_GT(E.back(), B.back() + Metres) << E.back() << " m against " << B.back() << " m";
    } else {
      EXPECT_LT(E.back(), B.back() + Metres) << E.back() << " m against " << B.back() << " m";
    }
  });
}

// The event's traffic train drawn at least Metres from the baseline's at every look after the keys.
TCheck TrafficElsewhere(double Metres) {
  return TrafficDrawn([Metres](const std::vector<double>& E, const std::vector<double>& B) {
    for (size_t i = 0; i < E.size(); ++i) EXPECT_GT(std::fabs(E[i] - B[i]), Metres) << "look " << i + 1;
  });
}

// The event's traffic train comes back towards where it stood, by at least Metres from the first
// look after the keys to the last, while the baseline's runs on away from it.
TCheck TrafficComesBack(double Metres) {
  return TrafficDrawn([Metres](const std::vector<double>& E, const std::vector<double>& B) {
    EXPECT_LT(E.back(), E.front() - Metres) << E.front() << " m, then " << E.back() << " m";
    EXPECT_GT(B.back(), B.front());
  });
}

// The rain as the frames draw it: screen-wide pictures (1024 by 768) drawn at Alpha, the rain's
// strength. Some frame after the moment draws more of them than the baseline's at that look
// (Fewer: fewer).
TCheck RainDrawn(int Alpha, bool Fewer = false) {
  return [Alpha, Fewer](const TRun& E, const TRun& B) {
    ASSERT_EQ(E.Drive.Looks.size(), B.Drive.Looks.size());
    const auto count = [Alpha](const std::vector<std::string>& Frame) {
      int n = 0;
      for (const std::string& l : Frame) {
        unsigned texture;
        double x, y, w, h, angle;
        int alpha;
        n += std::sscanf(l.c_str(), "DrawTexture2D %u %lf %lf %lf %lf %lf %d", &texture, &x, &y, &w, &h, &angle,
                         &alpha) == 7 &&
             w == 1024 && h == 768 && alpha == Alpha;
      }
      return n;
    };
    bool seen = false;
    for (size_t i = 1; i < E.Drive.Looks.size(); ++i) {
      const int e = count(E.Drive.Looks[i].Frame), b = count(B.Drive.Looks[i].Frame);
      seen = seen || (Fewer ? e < b : e > b);
    }
    EXPECT_TRUE(seen) << "no frame with " << (Fewer ? "less" : "more") << " rain drawn at " << Alpha;
  };
}

// Some frame after the moment has fewer lines starting with Prefix than the baseline's at that look.
TCheck FewerLines(const std::string& Prefix) {
  return [Prefix](const TRun& E, const TRun& B) {
    ASSERT_EQ(E.Drive.Looks.size(), B.Drive.Looks.size());
    bool fewer = false;
    for (size_t i = 1; i < E.Drive.Looks.size(); ++i)
      fewer = fewer || CountLines(E.Drive.Looks[i].Frame, Prefix) < CountLines(B.Drive.Looks[i].Frame, Prefix);
    EXPECT_TRUE(fewer) << "no frame with fewer \"" << Prefix << "\" lines";
  };
}

// The first line where a frame differs from the baseline's at the same look, at every look where
// they differ in no more than a few lines (a needle's turn): both lines "Turn <degrees>".
struct TTurn {
  double Event = 0, Base = 0;
};
std::vector<TTurn> FirstTurns(const TRun& E, const TRun& B, const std::string& Turn) {
  std::vector<TTurn> turns;
  for (size_t i = 1; i < std::min(E.Drive.Looks.size(), B.Drive.Looks.size()); ++i) {
    const auto& e = E.Drive.Looks[i].Frame;
    const auto& b = B.Drive.Looks[i].Frame;
    if (e.size() != b.size()) continue;
    for (size_t k = 0; k < e.size(); ++k) {
      if (e[k] == b[k]) continue;
      TTurn t;
      const std::string format = Turn + " %lf";
      if (std::sscanf(e[k].c_str(), format.c_str(), &t.Event) == 1 &&
          std::sscanf(b[k].c_str(), format.c_str(), &t.Base) == 1)
        turns.push_back(t);
      break;
    }
  }
  return turns;
}

// A cab needle turned by the event: some frame whose first difference from the baseline's is a
// "Turn" by at least Degrees more (Degrees below 0: less) than the baseline's.
TCheck NeedleTurns(const std::string& Turn, double Degrees) {
  return [Turn, Degrees](const TRun& E, const TRun& B) {
    bool turned = false;
    for (const TTurn& t : FirstTurns(E, B, Turn))
      turned = turned || (Degrees >= 0 ? t.Event - t.Base >= Degrees : t.Event - t.Base <= Degrees);
    EXPECT_TRUE(turned) << "no frame whose first difference is a " << Turn << " by " << Degrees;
  };
}

// A cab needle held at rest by the event while the baseline's moves: in every frame whose first
// difference from the baseline's is a "Turn" the event's needle stands at the same angle, and in
// at least Looks of them the baseline's is at least Degrees from it (the baseline's train may be
// just moving off at a look).
TCheck NeedleRests(const std::string& Turn, size_t Looks, double Degrees) {
  return [Turn, Looks, Degrees](const TRun& E, const TRun& B) {
    const std::vector<TTurn> turns = FirstTurns(E, B, Turn);
    ASSERT_GE(turns.size(), Looks);
    size_t apart = 0;
    for (const TTurn& t : turns) {
      EXPECT_EQ(t.Event, turns[0].Event);
      apart += std::fabs(t.Base - t.Event) >= Degrees ? 1 : 0;
    }
    EXPECT_GE(apart, Looks) << "frames with the baseline's needle " << Degrees << " degrees away";
  };
}

// A model the event shows in another frame (a switch turned, a lamp lit, a car shown): some frame
// whose first difference from the baseline's at the same look draws the same model, the baseline's
// in frame From, the event's in frame To.
TCheck ModelFrameTurns(int From, int To) {
  return [From, To](const TRun& E, const TRun& B) {
    bool turned = false;
    for (size_t i = 1; i < std::min(E.Drive.Looks.size(), B.Drive.Looks.size()); ++i) {
      const auto& e = E.Drive.Looks[i].Frame;
      const auto& b = B.Drive.Looks[i].Frame;
      for (size_t k = 0; k < std::min(e.size(), b.size()); ++k) {
        if (e[k] == b[k]) continue;
        int me, fe, mb, fb;
        turned = turned || (std::sscanf(e[k].c_str(), "DrawModel %d %d", &me, &fe) == 2 &&
                            std::sscanf(b[k].c_str(), "DrawModel %d %d", &mb, &fb) == 2 && me == mb && fb == From &&
                            fe == To);
        break;
      }
    }
    EXPECT_TRUE(turned) << "no frame whose first difference is a model drawn in frame " << To << " for " << From;
  };
}

// The view as a frame draws it: the world's transform, a turn about X (the pitch, degrees; the
// camera's pitch taken from it) and then two about Z, the second the camera's heading, right
// before the eye's moves. Found: the frame draws the world.
struct TView {
  bool Found = false;
  double Pitch = 0, Yaw = 0;
  double HeadX = 0, HeadY = 0;  // the world moved by minus the drawn head's place (and the eye's)
};
TView ViewOf(const std::vector<std::string>& Frame) {
  TView v;
  for (size_t i = 0; i + 3 < Frame.size(); ++i) {
    double x, z1, z2, p, hx = 0, hy = 0;
    if (std::sscanf(Frame[i].c_str(), "RotateX %lf", &x) == 1 &&
        std::sscanf(Frame[i + 1].c_str(), "RotateZ %lf", &z1) == 1 &&
        std::sscanf(Frame[i + 2].c_str(), "RotateZ %lf", &z2) == 1 &&
        std::sscanf(Frame[i + 3].c_str(), "Position3D %lf", &p) == 1) {
      if (i + 4 < Frame.size()) std::sscanf(Frame[i + 4].c_str(), "Position3D %lf %lf", &hx, &hy);
      v = {true, x, z2, hx, hy};
      return v;
    }
  }
  return v;
}

// The model file and the picture's bytes the sample world's objects.ref gives the kind Name.
std::pair<std::string, std::string> KindLook(const std::string& Name) {
  const std::filesystem::path route = SampleWorld() / "routes" / "sample";
  std::istringstream in(ReadFile(route / "objects.ref"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string name, model, texture;
    if (!std::getline(fields, name, '\t') || name != Name || !std::getline(fields, model, '\t')) continue;
    std::getline(fields, texture, '\t');
    while (!texture.empty() && (texture.back() == '\r' || texture.back() == '\n')) texture.pop_back();
    std::replace(texture.begin(), texture.end(), '\\', '/');
    return {model, ReadFile(route / texture)};
  }
  return {};
}

// The leaning mast the track-defect events place on the track's line stands clear of the train: no
// point of its kind's model (the sample world's, drawn turned along the track, its X across it, Z
// up) below the cars' 5 m of height within 1.7 m of the line, where a car's side runs (the arm
// reaches over the train above the wire's height); and the event's frames draw it (Count objects
// more than the baseline's).
TCheck MastBesideTheTrack(size_t Count) {
  return [Count](const TRun& E, const TRun& B) {
    PlacesObjects(Count)(E, B);
    const std::string model = KindLook("opk_curvedR").first;
    ASSERT_FALSE(model.empty());
    std::string file = model;
    std::replace(file.begin(), file.end(), '\\', '/');
    std::istringstream in(ReadFile(SampleWorld() / "routes" / "sample" / file));
    double nearest = 100;
    int points = 0;
    for (std::string line; std::getline(in, line);) {
      double x, y, z;
      if (std::sscanf(line.c_str(), "v %lf %lf %lf", &x, &y, &z) == 3 && z < 5) {
        nearest = std::min(nearest, std::fabs(x));
        ++points;
      }
    }
    EXPECT_GT(points, 0);
    EXPECT_GE(nearest, 1.7) << "the mast's model reaches " << nearest << " m from the track's line";
  };
}

// The objects the keys place, each where the instructor's guide puts it and each told apart from the
// others by what is drawn: over the looks after the keys, the objects the event's frames draw that
// the baseline's do not, taken once per model and picture, stand Ahead metres beyond the head's
// place at the look before the keys (straight, within the bend of the line and the eye's place in
// the cab), and there are as many of them as the kinds Names placed; the kinds' models and
// pictures (the sample world's, which the frames draw) are not two alike.
TCheck PlacesKindsApart(std::vector<std::string> Names, double Ahead) {
  return [Names, Ahead](const TRun& E, const TRun& B) {
    std::set<std::pair<std::string, std::string>> looks;
    for (const std::string& name : Names) {
      const auto look = KindLook(name);
      EXPECT_FALSE(look.second.empty()) << name << " has no picture";
      EXPECT_TRUE(looks.insert(look).second) << name << " looks like another kind";
    }
    const size_t Kinds = Names.size();
    ASSERT_EQ(E.Drive.Looks.size(), B.Drive.Looks.size());
    ASSERT_FALSE(E.Drive.Looks.empty());
    const TView before = ViewOf(E.Drive.Looks[0].Frame);
    ASSERT_TRUE(before.Found);
    std::map<std::pair<int, unsigned>, TDrawn> kinds;
    for (size_t i = 1; i < E.Drive.Looks.size(); ++i)
      for (const TDrawn& d : Extra(WorldObjects(E.Drive.Looks[i].Frame), WorldObjects(B.Drive.Looks[i].Frame)))
        kinds.emplace(std::make_pair(d.Model, d.Texture), d);
    EXPECT_GE(kinds.size(), Kinds) << "objects told apart by their model and picture";
    for (const auto& [kind, d] : kinds) {
      const double from = std::hypot(d.X + before.HeadX, d.Y + before.HeadY);
      EXPECT_NEAR(from, Ahead, 40) << "model " << kind.first << " picture " << kind.second;
    }
  };
}

// Runaway cars met: the train's brake pipe vented by the crash while it stands (on the strip, the
// baseline's stays charged), and the car drawn standing at the head on its track (within 15 m of it,
// and less than 2 m aside of the view's line) at the last looks, which come some seconds apart.
TCheck RunawayCarsCrash() {
  return [](const TRun& E, const TRun& B) {
    ASSERT_FALSE(E.Strip.empty() || B.Strip.empty());
    EXPECT_LT(E.Strip.back().Pipe, 0.5) << "the event's pipe at the end";
    EXPECT_GT(B.Strip.back().Pipe, 2.5) << "the baseline's pipe at the end";
    ASSERT_GE(E.Drive.Looks.size(), 2u);
    for (size_t back = 1; back <= 2; ++back) {
      const auto& frame = E.Drive.Looks[E.Drive.Looks.size() - back].Frame;
      const TView v = ViewOf(frame);
      ASSERT_TRUE(v.Found);
      const TTraffic car = TrafficIn(frame, B);
      ASSERT_TRUE(car.Found) << "look " << back << " from the end draws no runaway car";
      // Along the view, not beside it: on the train's own track.
      const double h = v.Yaw * std::numbers::pi / 180.0, dx = car.At.X + v.HeadX, dy = car.At.Y + v.HeadY;
      EXPECT_LT(std::hypot(dx, dy), 15.0) << "look " << back << " from the end";
      EXPECT_LT(std::fabs(-dx * std::sin(h) + dy * std::cos(h)), 2.0) << "look " << back << " from the end";
    }
  };
}

// A jolt: the view drawn turned from the baseline's by at least Degrees (below 0: the other way)
// about the pitch (Yaw false) or the heading at the first look after the keys, and back within
// Back degrees of it at the last look of the case's slots.
TCheck ViewJolts(bool Yaw, double Degrees, size_t LastLook, double Back) {
  return [=](const TRun& E, const TRun& B) {
    ASSERT_EQ(E.Drive.Looks.size(), B.Drive.Looks.size());
    ASSERT_GT(E.Drive.Looks.size(), LastLook);
    const auto turn = [&](size_t Look) {
      const TView e = ViewOf(E.Drive.Looks[Look].Frame), b = ViewOf(B.Drive.Looks[Look].Frame);
      EXPECT_TRUE(e.Found && b.Found) << "look " << Look << " draws no world";
      return Yaw ? e.Yaw - b.Yaw : e.Pitch - b.Pitch;
    };
    const double first = turn(1), last = turn(LastLook);
    if (Degrees >= 0) {
      EXPECT_GE(first, Degrees);
    } else {
      EXPECT_LE(first, Degrees);
    }
    EXPECT_LE(std::fabs(last), Back) << "turned by " << first << " degrees, still " << last << " later";
  };
}

// The train on the other track: at the last look the world is drawn moved aside from the
// baseline's, across the track (the baseline's heading), by From to To metres (the tracks'
// spacing). Along the track the crossing may have moved it too: the crossover's segment is left
// for the next one's start on the other track.
TCheck OnTheOtherTrack(double From, double To, size_t FromEnd = 1) {
  return [From, To, FromEnd](const TRun& E, const TRun& B) {
    ASSERT_GE(std::min(E.Drive.Looks.size(), B.Drive.Looks.size()), FromEnd);
    const TView e = ViewOf(E.Drive.Looks[E.Drive.Looks.size() - FromEnd].Frame),
                b = ViewOf(B.Drive.Looks[B.Drive.Looks.size() - FromEnd].Frame);
    ASSERT_TRUE(e.Found && b.Found);
    const double h = b.Yaw * std::numbers::pi / 180.0;
    const double aside = std::fabs(-(e.HeadX - b.HeadX) * std::sin(h) + (e.HeadY - b.HeadY) * std::cos(h));
    EXPECT_GE(aside, From);
    EXPECT_LE(aside, To);
  };
}

// The texts a frame draws (each DrawText2D line's quoted text), in the order drawn.
std::vector<std::string> TextsOf(const std::vector<std::string>& Frame) {
  std::vector<std::string> texts;
  for (const std::string& l : Frame) {
    const size_t open = l.find('"');
    if (l.rfind("DrawText2D", 0) == 0 && open != std::string::npos && l.size() >= open + 2 && l.back() == '"')
      texts.push_back(l.substr(open + 1, l.size() - open - 2));
  }
  return texts;
}

bool DrawsText(const std::vector<std::string>& Frame, const std::string& Text) {
  const std::vector<std::string> texts = TextsOf(Frame);
  return std::find(texts.begin(), texts.end(), Text) != texts.end();
}

// The F9 column's line right under its "Неисправности:" (empty: none drawn).
std::string FirstFaultLine(const std::vector<std::string>& Frame) {
  const std::vector<std::string> texts = TextsOf(Frame);
  const auto head = std::find(texts.begin(), texts.end(), "Неисправности:");
  return head == texts.end() || head + 1 == texts.end() ? "" : *(head + 1);
}

// A fault set: the F9 column at the last look lists Line right under "Неисправности:" (the
// baseline's says "Неисправности: нет"), and the strip's trailer names it as F9 does.
TCheck FaultListed(const std::string& Line) {
  return [Line](const TRun& E, const TRun& B) {
    ASSERT_FALSE(E.Drive.Looks.empty() || B.Drive.Looks.empty());
    EXPECT_EQ(FirstFaultLine(E.Drive.Looks.back().Frame), Line);
    EXPECT_TRUE(DrawsText(B.Drive.Looks.back().Frame, "Неисправности: нет"));
    EXPECT_NE(E.Trailer.find("Неисправности:" + Line + ";"), std::string::npos) << E.Trailer;
    EXPECT_EQ(B.Trailer.find(Line), std::string::npos) << B.Trailer;
  };
}

// Delete after a fault: F9 at the last look says "Неисправности: нет" and the trailer names no
// Line, where the baseline (the fault alone) lists it in both.
TCheck FaultCleared(const std::string& Line) {
  return [Line](const TRun& E, const TRun& B) {
    ASSERT_FALSE(E.Drive.Looks.empty() || B.Drive.Looks.empty());
    EXPECT_TRUE(DrawsText(E.Drive.Looks.back().Frame, "Неисправности: нет"));
    EXPECT_EQ(FirstFaultLine(B.Drive.Looks.back().Frame), Line);
    EXPECT_EQ(E.Trailer.find(Line), std::string::npos) << E.Trailer;
    EXPECT_NE(B.Trailer.find(Line), std::string::npos) << B.Trailer;
  };
}

int Plays(const std::string& Sounds, int Slot) {
  std::istringstream in(Sounds);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line == "play " + std::to_string(Slot);
  return n;
}

// A sound the event plays: sound slot Slot played at least Times in the event's run, never in
// the baseline's.
TCheck SoundPlays(int Slot, int Times) {
  return [Slot, Times](const TRun& E, const TRun& B) {
    ASSERT_NE(E.Sounds, "") << "the run logged no sounds";
    EXPECT_GE(Plays(E.Sounds, Slot), Times);
    EXPECT_EQ(Plays(B.Sounds, Slot), 0);
  };
}

// F9's column at the last look names Name among the events (the baseline's not): an object
// placed ahead is listed until the train reaches it.
TCheck ListedInF9(const std::string& Name) {
  return [Name](const TRun& E, const TRun& B) {
    ASSERT_FALSE(E.Drive.Looks.empty() || B.Drive.Looks.empty());
    EXPECT_TRUE(DrawsText(E.Drive.Looks.back().Frame, "События:"));
    EXPECT_TRUE(DrawsText(E.Drive.Looks.back().Frame, Name));
    EXPECT_FALSE(DrawsText(B.Drive.Looks.back().Frame, Name));
  };
}

// Both checks.
TCheck Both(TCheck First, TCheck Second) {
  return [First, Second](const TRun& E, const TRun& B) {
    First(E, B);
    Second(E, B);
  };
}

struct TEventCase {
  const char* Name;  // the test's name
  std::vector<std::string> Keys;
  TMoment When;
  TCheck Check;
  std::vector<std::string> BaseKeys = {};  // pressed in the baseline at the same moment
  const char* Settings = "";
  const char* After = "";     // steps played after the block, in both runs
  bool DriveMayFail = false;  // the keys stop the drive's own steps (a train that cannot start)
  size_t Slots = 0;           // at least this many press slots, a look after each (0.4 s apart)
  const char* BaseAfter = nullptr;  // the baseline's steps after the block, when not After's
};

// Signals back to their own aspects after the drive, so that what occupies a block shows.
// Starts where the place an event needs is within sight (the level crossing and the hot-box
// detector's board; the entrance signal of station B). The drive
// itself need not get on there.
constexpr const char* NearTheCrossing = "StartMeter=150\r\n";
constexpr const char* NearTheEntrance = "StartMeter=365\r\n";
// A start 1,000 m before the block signal at segment 70, so that what 1+4 and 1+9 put 1,500 m and
// the train's length ahead lies in the block behind it, whose occupation the cab signal shows as the
// train nears it (with the signals back to their own aspects: the drive's 2+6 shows them all green).
constexpr const char* BeforeTheBlock = "StartMeter=40\r\n";
// A start from where the other track's defect, 1,000 m and the train's length ahead, lies on the
// straight beyond the R1000 curve (on a curve the event takes it away again).
constexpr const char* OffTheCurve = "StartMeter=60\r\n";
// A start 500 m before the block post's crossover (segment 120), which the drive passes.
constexpr const char* BeforeThePost = "StartMeter=110\r\n";
// Runaway cars after the drive in the event's run (the baseline waits as long): 10 km at 72 km/h
// and the train's own metres come in under nine minutes.
constexpr const char* RunawayAfterTheDrive = "wait 1\npress 9+Backslash\nwait 540\nwait 5\n";
constexpr const char* WaitAfterTheDrive = "wait 1\nwait 0.15\nwait 540\nwait 5\n";
// After the drive the instructor's F9 column, where the faults set are listed.
constexpr const char* ShowF9 = "press F9\n";

const TEventCase Cases[] = {
    // The switch, the wire, the objects and track defects the events put ahead.
    // The switch's picture turns, and the train is drawn on track 2 once it has crossed.
    {"Strelka", {"1+2"}, TMoment::Standing, Both(ModelFrameTurns(0, 1), OnTheOtherTrack(3.5, 4.7))},
    // The block post's crossover, the way back from track 2 (1+2 off again there): set, it takes a
    // train on track 1 across as the first does.
    {"StrelkaAtThePost", {"1+2"}, TMoment::Standing, OnTheOtherTrack(3.5, 4.7), {}, BeforeThePost, "", true},
    {"KsRock", {"1+3"}, TMoment::Standing, MoreLines("Position3D")},
    {"Rail1500", {"2+7", "1+4"}, TMoment::Standing, LampChanges(), {"2+7"}, BeforeTheBlock, "", true},
    {"Wagon1500", {"2+7", "1+9"}, TMoment::Standing, LampChanges(), {"2+7"}, BeforeTheBlock, "", true},
    // The entrance of station B held at red: the code before it, with the signals back to their own
    // aspects, no longer the one its own aspect gives.
    {"EnterSignal", {"2+7", "7+Minus"}, TMoment::Standing, LampChanges(), {"2+7"}, NearTheEntrance, "", true},
    {"Rail750", {"Ctrl+4"}, TMoment::Standing, PlacesObjects(1)},
    // The line voltmeter's needle: the first thing drawn otherwise, 3 kV lower or higher.
    {"VoltageDown", {"1+5"}, TMoment::Standing, NeedleTurns("RotateX", 10)},
    {"VoltageUp", {"1+6"}, TMoment::Standing, NeedleTurns("RotateX", -10)},
    {"Avto", {"1+7"}, TMoment::Standing, ModelFrameTurns(0, 1), {}, NearTheCrossing, "", true},
    {"Human", {"1+8"}, TMoment::Standing, PlacesObjects(1)},
    {"Puteec", {"Ctrl+8"}, TMoment::Standing, PlacesObjects(2)},
    {"Wagon750", {"Ctrl+9"}, TMoment::Standing, PlacesObjects(1)},
    {"YellowBoard", {"1+0"}, TMoment::Standing, PlacesObjects(1)},
    // Placed at once, the board is still named in F9 after the drive, which stops short of it.
    {"YellowBoardListed", {"1+0"}, TMoment::Standing, ListedInF9("yellow_board"), {}, "", ShowF9},
    {"Nachalo", {"1+Minus"}, TMoment::Standing, PlacesObjects(1)},
    {"Konec", {"1+Equals"}, TMoment::Standing, PlacesObjects(1)},
    {"Ponab", {"1+Backslash"}, TMoment::Standing, ModelFrameTurns(0, 1), {}, NearTheCrossing, "", true},
    // Signal aspects and cab-signal codes.
    {"SignalsDark", {"2+3"}, TMoment::Standing, Both(FrameDiffers(), LampChanges()), {}, "", "", true},
    {"SignalsRed", {"2+4"}, TMoment::Standing, LampChanges(), {}, "", "", true},
    {"SignalsYellow", {"2+5"}, TMoment::Standing, LampChanges()},
    {"SignalsGreen", {"2+7", "2+6"}, TMoment::Standing, LampChanges(), {"2+7"}, "", "", true},
    {"SignalsOwn", {"2+7"}, TMoment::Standing, LampChanges(), {}, "", "", true},
    {"Epk", {"2+Backslash"}, TMoment::Moving, Both(FrameDiffers(), PipeVented(1.0)), {}, "", "", true},
    {"CodeNone", {"2+8"}, TMoment::Standing, LampChanges(), {}, "", "", true},
    {"CodeRedYellow", {"2+9"}, TMoment::Standing, LampChanges(), {}, "", "", true},
    {"CodeYellow", {"2+0"}, TMoment::Standing, LampChanges()},
    {"CodeGreen", {"2+9", "2+Minus"}, TMoment::Standing, LampChanges(), {"2+9"}, "", "", true},
    {"CodeOwn", {"2+9", "2+Equals"}, TMoment::Standing, LampChanges(), {"2+9"}, "", "", true},
    // The brakes.
    {"Overcharge", {"3+4"}, TMoment::Standing, PipeHigher(0.1)},
    {"SlowLeak", {"3+5"}, TMoment::Standing, PipeLowerAtTheEnd(0.1)},
    {"FastLeak", {"3+6"}, TMoment::Standing, PipeFallsStanding(1.0), {}, "", "", true},
    {"FastLeakWithATrainKind", {"3+6"}, TMoment::Standing, PipeFallsStanding(1.0), {}, "scenery=1\r\n", "", true},
    {"CarsBrakesReleased", {"3+7"}, TMoment::Moving, BrakeDoesNotStop(30, 300), {}, "", "", true},
    {"CarsBrakesDragging", {"3+9"}, TMoment::Standing, FallsBehind(20), {}, "", "", true},
    {"EndCockClosed", {"3+0"}, TMoment::Standing, StopsFurther(50), {}, "", "", true},
    {"LowBrakePressure", {"3+Minus"}, TMoment::Standing, StopsFurther(50)},
    // Weather, adhesion, jolts.
    {"Adhesion", {"4+7"}, TMoment::Standing, FallsBehind(5)},
    // The view jolted at once and back within four seconds (ten looks 0.4 s apart).
    {"JoltUp", {"4+8"}, TMoment::Standing, ViewJolts(false, -2, 10, 0.5), {}, "", "", false, 10},
    {"JoltDown", {"4+9"}, TMoment::Standing, ViewJolts(false, 2, 10, 0.5), {}, "", "", false, 10},
    {"JoltSideways", {"4+0"}, TMoment::Moving, ViewJolts(true, -2, 10, 0.5), {}, "", "", false, 10},
    {"FogMore", {"4+5"}, TMoment::Standing, MoreLines("Fog ")},
    {"FogLess", {"4+5", "4+6"}, TMoment::Standing, FewerLines("Fog "), {"4+5"}},  // at 2000 m gone
    {"RainMore", {"8+Minus"}, TMoment::Standing, RainDrawn(40)},
    // A train kind's rain timer, run out, no longer ends the instructor's rain.
    {"RainMoreWithATrainKind", {"8+Minus"}, TMoment::Standing, RainDrawn(40), {}, "scenery=1\r\n"},
    {"RainLess", {"8+Minus", "8+0"}, TMoment::Standing, RainDrawn(40, true), {"8+Minus"}},
    // The traffic.
    {"ResetTraffic", {"5+6"}, TMoment::Standing, Both(TrafficElsewhere(300), TrafficRunsFurther(-300))},
    {"TrafficFaster", {"5+7"}, TMoment::Standing, TrafficRunsFurther(300)},
    {"TrafficSlower", {"5+8"}, TMoment::Standing, TrafficRunsFurther(-300)},
    {"OncomingSparks", {"5+0", "5+9"}, TMoment::Standing, MoreLines("DrawModel"), {"5+0"}},
    {"Oncoming", {"5+0"}, TMoment::Standing, MoreLines("DrawModel")},
    {"RunawayCars", {"9+Backslash"}, TMoment::Standing, Both(TrafficComesBack(200), TrafficElsewhere(1000))},
    // Met at the end of the drive, standing: on track 1, and on track 2 where 1+2 has taken the
    // train (the cars roll down the track it stands on).
    {"RunawayCarsMetOnTrack1", {}, TMoment::Standing, RunawayCarsCrash(), {}, "", RunawayAfterTheDrive, false, 0,
     WaitAfterTheDrive},
    // (The look before the cars are set: the event's train on the other track than the baseline's.)
    {"RunawayCarsMetOnTrack2", {"1+2"}, TMoment::Standing, Both(OnTheOtherTrack(3.5, 4.7, 4), RunawayCarsCrash()), {},
     "", RunawayAfterTheDrive, false, 0, WaitAfterTheDrive},
    {"TrafficAway", {"0+Minus"}, TMoment::Standing, TrafficElsewhere(5000)},
    // Boards, workers, signalmen and other things by the line.
    {"CatenaryDownUp", {"5+Minus"}, TMoment::Standing, PlacesObjects(1)},
    {"CatenaryDown", {"5+Equals"}, TMoment::Standing, PlacesObjects(1)},
    {"CatenaryUp", {"5+Backslash"}, TMoment::Standing, PlacesObjects(1)},
    {"SignalmanYellow", {"6+8"}, TMoment::Standing, PlacesObjects(1)},
    {"SignalmanRed", {"6+9"}, TMoment::Standing, PlacesObjects(1)},
    {"SignalmanStop", {"6+0"}, TMoment::Standing, PlacesObjects(1)},
    {"Zaraza", {"6+Minus"}, TMoment::Standing, PlacesObjects(1)},
    // The recorder's needle stays at 0 while the baseline's shows the speed.
    {"SpeedometerDrive", {"6+Backslash"}, TMoment::Standing, NeedleRests("RotateY", 3, 10)},
    {"TrackDefectRestriction", {"7+8"}, TMoment::Standing, MastBesideTheTrack(2)},
    {"TrackDefect", {"7+9"}, TMoment::Standing, MastBesideTheTrack(1)},
    {"TrackDefectOtherTrack", {"7+0"}, TMoment::Standing, PlacesObjects(1), {}, OffTheCurve, "", true},
    {"ExitSignalHeld", {"2+7", "7+Equals"}, TMoment::Standing, LampChanges(), {"2+7"}, "", "", true},
    {"AbnormalSignal", {"7+Backslash"}, TMoment::Standing, MoreLines("DrawModel")},
    {"TrainSparks", {"8+9"}, TMoment::Moving, MoreLines("DrawModel")},
    {"Pantograph1Worn", {"8+Equals"}, TMoment::Standing, MoreLines("Position3D")},
    {"Pantograph2Worn", {"8+Backslash"}, TMoment::Standing, MoreLines("Position3D")},
    {"MastsAskew", {"9+0"}, TMoment::Standing, MastBesideTheTrack(1)},
    {"CallingOnSignal", {"9+Minus"}, TMoment::Standing, MoreLines("DrawModel"), {}, NearTheEntrance, "", true},
    {"WhistleBoard", {"9+Equals"}, TMoment::Standing, PlacesObjects(1)},
    // The boards by the line, each kind drawn where the guide says (1,000 m and the 12 cars' 300 m
    // ahead) and with a look of its own: slow-down, restriction start and end, quarantine, whistle,
    // lower and raise the pantograph.
    {"BoardsToldApart", {"1+0", "1+Minus", "1+Equals", "6+Minus", "9+Equals", "5+Equals", "5+Backslash"},
     TMoment::Standing,
     PlacesKindsApart({"yellow_board", "nachalo_board", "konec_board", "zaraza", "s_board1", "TPdown", "TPup"}, 1300)},
    // The people on and by the line: a track worker, signalmen with the yellow and the red flag and
    // with the stop sign.
    {"FiguresToldApart", {"1+8", "6+8", "6+9", "6+0"}, TMoment::Standing,
     PlacesKindsApart({"puteec", "signalistY", "signalistR", "signalistStop"}, 1300)},
    {"BrakePipePlug", {"0+Equals"}, TMoment::Standing, StopsFurther(50), {}, "", "", true},
    // Faults by number (the kind key held while the digits are typed) and Delete, which clears them.
    {"FaultLeak", {"PageDown+Num6"}, TMoment::Standing, FaultListed("утечка 6"), {}, "", ShowF9, true},
    {"FaultBreak", {"Home+Num6"}, TMoment::Standing, FaultListed("разрыв 6"), {}, "", ShowF9, true},
    {"FaultShort", {"PageUp+Num6"}, TMoment::Standing, FaultListed("замыкание 6"), {}, "", ShowF9, true},
    {"FaultEarth", {"End+Num6"}, TMoment::Standing, FaultListed("земля 6"), {}, "", ShowF9, true},
    {"FaultsCleared", {"PageDown+Num6", "Delete"}, TMoment::Standing, FaultCleared("утечка 6"), {"PageDown+Num6"}, "",
     ShowF9, true},
    // Sounds alone: the detonator's bang, the wheel flat's thump as the train runs.
    {"Detonator", {"6+7"}, TMoment::Standing, SoundPlays(SlotDetonator, 1)},
    {"WheelFlat", {"6+Equals"}, TMoment::Standing, SoundPlays(SlotWheelFlat, 10)},
    // The EPT switched on as the trainee's key table has it (Shift+V) in both runs; on one car
    // only, the service brake stops the train later (as without the EPT).
    {"EptOneCar", {"Shift+V", "3+8"}, TMoment::Standing, StopsFurther(30), {"Shift+V"}, "", "", true},
};

class EventsSweep : public ::testing::TestWithParam<size_t> {};

TEST_P(EventsSweep, TheEventShowsInWhatTheRunWritesOrDraws) {
  const TEventCase& c = Cases[GetParam()];
  const std::vector<TStep> block = DriveBlock();
  ASSERT_FALSE(block.empty());
  std::vector<TStep> after, baseAfter;
  std::string error;
  ASSERT_TRUE(ParseDriveSteps(c.After, after, error)) << error;
  ASSERT_TRUE(ParseDriveSteps(c.BaseAfter ? c.BaseAfter : c.After, baseAfter, error)) << error;
  const size_t slots = std::max({c.Keys.size(), c.BaseKeys.size(), c.Slots});
  const std::vector<TStep> withEvent = WithKeys(block, c.When, c.Keys, slots, after);
  ASSERT_FALSE(withEvent.empty());
  const TRun base = Drive(WithKeys(block, c.When, c.BaseKeys, slots, baseAfter), c.Settings);
  const TRun event = Drive(withEvent, c.Settings);
  for (const TRun* r : {&base, &event}) {
    std::ostringstream failures;
    for (const std::string& f : r->Drive.Failures) failures << "\\n  " << f;
    if (!c.DriveMayFail) {
      EXPECT_TRUE(r->Drive.Failures.empty()) << (r == &base ? "baseline" : "event") << failures.str();
    }
    EXPECT_EQ(r->Errors, "");
  }
  c.Check(event, base);
}

INSTANTIATE_TEST_SUITE_P(Events, EventsSweep, ::testing::Range<size_t>(0, std::size(Cases)),
                         [](const auto& Info) { return std::string(Cases[Info.param].Name); });

}  // namespace
}  // namespace sweep
