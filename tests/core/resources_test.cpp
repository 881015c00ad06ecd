#include "core/resources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

#include "base/load_errors.h"
#include "base/tessaroth_header.h"

namespace {

using ::testing::ElementsAre;

int32_t FakeFault = LoadFaultNone;
int32_t FaultOfFake() { return FakeFault; }
uint32_t NoModel(const char*, int32_t, int32_t) { return 0; }
uint32_t NoTexture(const char*, int32_t, int32_t) { return 0; }
uint32_t NoFont(const char*) { return 0; }
int32_t NoTga(const char*, uint32_t* Handle, int32_t) {
  if (Handle != nullptr) *Handle = 0;
  return 0;
}

// The engine's loads replaced by ones that fail with a chosen reason.
class FailedLoads : public ::testing::Test {
 protected:
  void SetUp() override {
    Saved = {GetLoadFault, LoadModel, LoadTextureFromFile, LoadFontFromFile, LoadTGATexture};
    GetLoadFault = FaultOfFake;
    LoadModel = NoModel;
    LoadTextureFromFile = NoTexture;
    LoadFontFromFile = NoFont;
    LoadTGATexture = NoTga;
    ClearLoadErrors();
    ResetResources();
    LoadBudgets = TLoadBudgets{};
  }
  void TearDown() override {
    std::tie(GetLoadFault, LoadModel, LoadTextureFromFile, LoadFontFromFile, LoadTGATexture) = Saved;
    LoadBudgets = TLoadBudgets{};
  }
  std::tuple<decltype(GetLoadFault), decltype(LoadModel), decltype(LoadTextureFromFile),
             decltype(LoadFontFromFile), decltype(LoadTGATexture)>
      Saved;
};

// Each reason the engine gives becomes its own line: a file that is there but cannot be read is
// not "not found", a full table or a spent budget does not blame the file.
TEST_F(FailedLoads, EachReasonNamesTheFile) {
  const struct {
    int32_t Fault;
    const char* Model;
    const char* Texture;
  } cases[] = {
      {LoadFaultMissing, "не найден файл m.dmd", "не найден файл t.bmp"},
      {LoadFaultUnreadable, "не удалось прочитать файл m.dmd", "не удалось прочитать файл t.bmp"},
      {LoadFaultRefused, "не удалось загрузить модель m.dmd", "не удалось загрузить текстуру t.bmp"},
      {LoadFaultTableFull, "таблица моделей движка заполнена: m.dmd", "таблица текстур движка заполнена: t.bmp"},
      {LoadFaultPictureBudget, "превышен общий объём картинок 2048 МБ: m.dmd",
       "превышен общий объём картинок 2048 МБ: t.bmp"},
      {LoadFaultModelBudget, "превышен общий объём моделей 1024 МБ: m.dmd",
       "превышен общий объём моделей 1024 МБ: t.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Model);
    FakeFault = c.Fault;
    ClearLoadErrors();
    EXPECT_EQ(LoadModelChecked("m.dmd"), 0u);
    EXPECT_EQ(LoadTextureChecked("t.bmp", -1), 0u);
    EXPECT_THAT(LoadErrorList(), ElementsAre(c.Model, c.Texture));
  }
}

// The common and cab files keep their slots whatever fails, and each failure is one line; an
// empty cab name is an empty slot and no error. A lowered budget is named as it is.
TEST_F(FailedLoads, SlotsStayAndEveryFailureIsOneLine) {
  FakeFault = LoadFaultPictureBudget;
  LoadBudgets.PictureBytes = 3000;
  LoadCommonModel("Data\\loc\\ls.dmd");
  LoadCommonTexture("Data\\loc\\fire1.tga", -1);
  LoadCabModel("");
  LoadCabTexture("Data\\chs4\\cab.bmp", -1);
  EXPECT_EQ(LoadFontChecked("Data\\font.dft"), 0u);
  EXPECT_EQ(Res.CommonModels.Count(), 1);
  EXPECT_EQ(Res.CommonTextures.Count(), 1);
  EXPECT_EQ(Res.CabModels.Count(), 1);
  EXPECT_EQ(Res.CabTextures.Count(), 1);
  EXPECT_THAT(LoadErrorList(), ElementsAre("превышен общий объём картинок 3000 байт: Data\\loc\\ls.dmd",
                                           "превышен общий объём картинок 3000 байт: Data\\loc\\fire1.tga",
                                           "превышен общий объём картинок 3000 байт: Data\\chs4\\cab.bmp",
                                           "превышен общий объём картинок 3000 байт: Data\\font.dft"));
}

}  // namespace
