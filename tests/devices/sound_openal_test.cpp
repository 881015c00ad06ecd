// The sound slots on the real OpenAL library. Each case runs in a fresh process of its own, since
// OpenAL chooses its output once per process: OpenAL Soft's null output stands in for a sound
// card, and an output list naming no real driver is a machine without one.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/load_errors.h"
#include "devices/sound.h"
#include "tests/world/temp_data_root.h"

namespace {

// A short 16-bit mono PCM WAV file.
std::string ToneWav() {
  // 800 samples at 8000 Hz last a tenth of a second and take 1600 bytes, the buffer size
  // PlayOnTheNullDevice expects to find in slot 7.
  const uint32_t samples = 800, rate = 8000, dataSize = samples * 2;
  std::string wav;
  // Shifting out the low byte first gives the little-endian order WAV needs, whatever the
  // machine's own byte order.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) wav += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { wav += static_cast<char>(v), wav += static_cast<char>(v >> 8); };
  wav += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
  // for the data header make 36, so 1636 is written here.
  u32(36 + dataSize);
  wav += "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  wav += "data";
  u32(dataSize);
  // Ten samples up and ten down make a 400 Hz square wave: 8000 / 20.
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i % 20 < 10) ? 8000 : -8000));
  return wav;
}

void WriteCommonSounds(const TempDataRoot& Root) {
  for (const char* f : {"395_1", "395_2", "epk_svistok", "curve", "395_5", "skorostemer", "ezda",
                        "Petarda", "Polzun", "Perestuk", "relay", "brake_slipp", "brake_scr",
                        "395_vypusk", "395_vpusk"})
    Root.WriteBytes(std::string("Data/sound/") + f + ".wav", ToneWav());
  Root.WriteBytes("Data/sound/chs4/kompressor.wav", ToneWav());
}

int Fail(const char* What) {
  std::fprintf(stderr, "failed: %s\n", What);
  return 1;
}

ALint SourceInt(int32_t Slot, ALenum Param) {
  ALint v = 0;
  alGetSourcei(OpenAlSource(Slot), Param, &v);
  return v;
}

ALfloat SourceGain(int32_t Slot) {
  ALfloat v = 0;
  alGetSourcef(OpenAlSource(Slot), AL_GAIN, &v);
  return v;
}

// Gives an exit code instead of using gtest assertions, because it runs in a child process whose
// parent sees just the exit status and stderr; the first failed check names itself there and ends
// with 1.
int PlayOnTheNullDevice() {
  TempDataRoot root;
  WriteCommonSounds(root);
  InitSound();
  if (!SoundDeviceOpen()) return Fail("no device opened");
  if (!LoadErrorList().empty()) return Fail(LoadErrorList().front().c_str());

  ALint buffer = SourceInt(7, AL_BUFFER), size = 0;
  alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
  if (buffer == 0 || size != 1600) return Fail("slot 7 holds no sound");
  if (SourceInt(7, AL_LOOPING) != AL_TRUE || SourceInt(8, AL_LOOPING) != AL_FALSE)
    return Fail("looping");
  if (SourceGain(12) != 0.1f || SourceGain(7) != 1.0f) return Fail("initial gains");

  SetSound(1, 7, 0.5);
  if (SourceInt(7, AL_SOURCE_STATE) != AL_PLAYING) return Fail("slot 7 does not play");
  if (SourceGain(7) != 0.5f) return Fail("slot 7 gain");
  // A negative volume leaves the gain as it was. AL_STOPPED also shows that the source had played,
  // since one never started would still be AL_INITIAL.
  SetSound(0, 7, -1);
  if (SourceInt(7, AL_SOURCE_STATE) != AL_STOPPED) return Fail("slot 7 does not stop");

  LoadSound("Data\\sound\\chs4\\kompressor.wav", 17, true, 0.6);
  if (SourceInt(17, AL_LOOPING) != AL_TRUE || SourceGain(17) != 0.6f) return Fail("slot 17");
  SetSound(1, 17, -1);
  if (SourceInt(17, AL_SOURCE_STATE) != AL_PLAYING) return Fail("slot 17 does not play");

  DoneSound();
  if (SoundDeviceOpen()) return Fail("device still open");
  SetSound(1, 18, 1);  // harmless after the end
  std::fprintf(stderr, "null device ok\n");
  return 0;
}

// Calls the sound functions with no device behind them: they must neither crash nor report load
// errors, and the slot state must outlive DoneSound.
int RunWithoutADevice() {
  TempDataRoot root;
  WriteCommonSounds(root);
  InitSound();
  if (SoundDeviceOpen()) return Fail("a device opened");
  SetSound(1, 20, 0.5);
  PlaySound(8);
  UpdateRunningSounds();
  LoadSound("Data\\sound\\chs4\\kompressor.wav", 17, true, 0.6);
  DoneSound();
  if (Sounds.SoundState[20] != 1) return Fail("slot state lost");
  if (!LoadErrorList().empty()) return Fail(LoadErrorList().front().c_str());
  std::fprintf(stderr, "silent run ok\n");
  return 0;
}

TEST(SoundOpenAlTest, SlotsPlayThroughARealDevice) {
  // The threadsafe style starts the test binary again for the child, so OpenAL has not been
  // touched there when setenv picks the driver.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::exit(PlayOnTheNullDevice());
      },
      ::testing::ExitedWithCode(0), "null device ok");
}

TEST(SoundOpenAlTest, NoAudioDeviceGivesASilentRunThatSaysSoOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
        std::exit(RunWithoutADevice());
      },
      ::testing::ExitedWithCode(0), "no audio device, the run goes on without sound\n.*silent run ok");
}

}  // namespace
