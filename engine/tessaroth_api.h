// The entry points of the Tessaroth engine library, as one list.
//
// The library exports each of them with C linkage under the name given here; cabsim binds them by
// name at start (base/tessaroth_header). Keeping the list in one place means the engine and its
// caller can never disagree on a signature.
//
// Conventions at this boundary: colours are 0x00BBGGRR, alpha is 0..255, angles are degrees, texts
// are UTF-8, model and texture handles fit in 16 bits (0 means "failed to load").
#pragma once

#include <cstdint>

extern "C" {

using TEngineProc = void (*)();

struct TTextureInfo {  // layout the callers rely on: width at byte 4, height at byte 8
  int32_t Handle;
  int32_t Width;
  int32_t Height;
  int32_t Reserved;
};

struct TPoint2D {  // a polygon corner in whole screen pixels (callers round their coordinates)
  int32_t X, Y;
};
}

// Why the last LoadTextureFromFile, LoadTGATexture, LoadModel or LoadFontFromFile gave 0
// (GetLoadFault; LoadFaultNone after a load that gave a handle).
inline constexpr int32_t LoadFaultNone = 0;
inline constexpr int32_t LoadFaultMissing = 1;       // no such file under the data root
inline constexpr int32_t LoadFaultUnreadable = 2;    // the file is there but cannot be read
inline constexpr int32_t LoadFaultRefused = 3;       // not a file of its kind, damaged or beyond its caps
inline constexpr int32_t LoadFaultTableFull = 4;     // every handle of its table is taken
inline constexpr int32_t LoadFaultPictureBudget = 5; // the decoded pictures would pass their budget
inline constexpr int32_t LoadFaultModelBudget = 6;   // the models' data would pass its budget

// GetLoadFaultLine: after LoadFaultRefused for a model, the number (from 1) of the file's line that
// is not well-formed OBJ (a number written with a decimal comma, a word where a number belongs);
// 0 when the refusal is about no one line.

// What the library holds at most over a run, as it starts (SetLoadBudgets changes them): decoded
// picture bytes (4 per pixel) and model bytes (vertex data and indices), each file counted once
// however many handles share it. The sample world needs about 110 MB of pictures and 1 MB of models.
inline constexpr int64_t DefaultPictureBudgetBytes = int64_t{2048} << 20;
inline constexpr int64_t DefaultModelBudgetBytes = int64_t{1024} << 20;

// X(return type, name, parameter list)
#define TESSAROTH_ENTRY_POINTS(X)                                                                         \
  /* loop and set-up */                                                                                   \
  X(void, RegProcedure, (int32_t Kind, TEngineProc Proc))                                                 \
  X(void, SetGameProcessInterval, (int32_t Milliseconds))                                                 \
  X(void, SetViewAngle, (double Degrees))                                                                 \
  X(void, SetCutingPlanes, (double Near, double Far))                                                     \
  X(void, SetEngineInitParametrs, (int32_t Width, int32_t Height, int32_t Bits, int32_t Frequency,        \
                                   int32_t FullScreen, int32_t Reserved1, int32_t Reserved2,               \
                                   int32_t Reserved3))                                                    \
  X(void, StartEngine, ())                                                                                \
  X(void, QuitEngine, ())                                                                                 \
  X(int32_t, GetFPS, ())                                                                                  \
  X(void, DirectSoundInit, ())                                                                            \
  /* resources */                                                                                         \
  X(uint32_t, LoadTextureFromFile, (const char* FileName, int32_t Reserved, int32_t ColourKey))           \
  X(uint32_t, LoadModel, (const char* FileName, int32_t Reserved1, int32_t Reserved2))                    \
  X(int32_t, LoadTGATexture, (const char* FileName, uint32_t* Handle, int32_t Reserved))                  \
  X(void, GetTextureInfo, (TTextureInfo * Info, uint32_t Texture))                                        \
  X(void, FreeTexture, (uint32_t Texture))                                                                \
  X(void, FreeModel, (uint32_t Model))                                                                    \
  X(int32_t, GetLoadFault, ())                                                                            \
  X(int32_t, GetLoadFaultLine, ())                                                                        \
  X(void, SetLoadBudgets, (int64_t PictureBytes, int64_t ModelBytes))                                     \
  /* 3D */                                                                                                \
  X(void, BeginObj3D, ())                                                                                 \
  X(void, EndObj3D, ())                                                                                   \
  X(void, Position3D, (double X, double Y, double Z))                                                     \
  X(void, RotateX, (double Degrees))                                                                      \
  X(void, RotateY, (double Degrees))                                                                      \
  X(void, RotateZ, (double Degrees))                                                                      \
  X(void, Scale3D, (double Scale))                                                                        \
  X(void, Color3D, (uint32_t Colour, int32_t Alpha, int32_t Reserved1, int32_t Reserved2))                \
  X(void, SetTexture, (uint32_t Texture))                                                                 \
  X(void, DrawModel, (uint32_t Model, int32_t Frame, int32_t Flag))                                       \
  X(void, SetLight, (int32_t Light, double X, double Y, double Z, uint32_t Colour, double Range,          \
                     int32_t Reserved, double Attenuation))                                               \
  X(void, DeactiveLight, (int32_t Light))                                                                 \
  X(void, SetFog, (uint32_t Colour, double Start, double Distance))                                       \
  X(void, DeactiveFog, ())                                                                                \
  X(uint32_t, CreateFont3D, (const char* FamilyName))                                                     \
  X(void, Write3D, (uint32_t Font, const char* Text))                                                     \
  /* 2D, in screen pixels between Begin2D and End2D */                                                    \
  X(void, Begin2D, ())                                                                                    \
  X(void, End2D, ())                                                                                      \
  X(void, DrawTexture2D, (uint32_t Texture, double X, double Y, double Width, double Height,              \
                          double Angle, int32_t Alpha, uint32_t Colour, int32_t Reserved1,                 \
                          int32_t Reserved2, int32_t Flag))                                               \
  X(void, DrawTexture2D_Simple, (uint32_t Texture, double X, double Y, double Width, double Height,       \
                                 int32_t Reserved1, int32_t Reserved2))                                   \
  X(void, DrawRectangle2D, (double X, double Y, double Width, double Height, uint32_t Colour,             \
                            int32_t Alpha, int32_t Filled))                                               \
  X(void, DrawLine2D, (double X1, double Y1, double X2, double Y2, uint32_t Colour, int32_t Alpha,        \
                       double Width, int32_t Flag))                                                       \
  X(void, DrawCircle2D, (double X, double Y, double Radius, uint32_t Colour, int32_t Alpha))              \
  X(void, DrawCircle2D_Fill, (double X, double Y, double Radius, uint32_t Colour, int32_t Alpha))         \
  X(void, DrawPolygon2D, (const TPoint2D* Points, int32_t LastIndex, uint32_t Colour, int32_t Alpha))     \
  /* text */                                                                                              \
  X(uint32_t, LoadFontFromFile, (const char* FileName))                                                   \
  X(void, DrawText2D, (uint32_t Font, double X, double Y, const char* Text, uint32_t Colour,              \
                       int32_t Alpha, double Scale))                                                      \
  X(int32_t, GetTextWidth, (uint32_t Font, const char* Text, double Scale))                               \
  X(int32_t, GetTextHeight, (uint32_t Font, const char* Text, double Scale))                              \
  /* input: the state at the call; safe from any thread */                                                \
  X(int32_t, IsKeyPressed, (int32_t VirtualKey))                                                          \
  X(void, GetMousePos, (int32_t * X, int32_t * Y))                                                        \
  X(int32_t, IsLeftMouseButtonPressed, ())                                                                \
  X(int32_t, IsRightMouseButtonPressed, ())                                                               \
  X(int32_t, IsMouseMoveing, ())                                                                          \
  /* console */                                                                                           \
  X(void, CreateConsole, (uint32_t Font, double Scale, int32_t Reserved))                                 \
  X(void, RegisterCommandProcedure, (const char* Name, TEngineProc Proc))                                 \
  X(void, RegisterCommandValue, (const char* Name, int32_t* Value, int32_t Max, int32_t Min))             \
  X(void, ProcessConsole, ())                                                                             \
  X(void, DrawConsole, ())

// The version export: the library's version as a byte (2 for this engine).
#define TESSAROTH_VERSION_EXPORT "DLL_ver"
extern "C" {
using TDllVerProc = uint8_t (*)();
}
