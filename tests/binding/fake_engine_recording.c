/* An engine library that prints every call the program main makes, in order. It never runs the
   registered procedures: they need a real engine. */
#include <stdint.h>
#include <stdio.h>

typedef void (*Proc)(void);
static Proc Procs[4];

unsigned char DLL_ver(void) { return 2; }
void SetViewAngle(double d) { printf("SetViewAngle %g\n", d); }
void SetCutingPlanes(double n, double f) { printf("SetCutingPlanes %g %g\n", n, f); }
void SetGameProcessInterval(int32_t ms) { printf("SetGameProcessInterval %d\n", ms); }
void RegProcedure(int32_t kind, Proc p) {
  printf("RegProcedure %d %s\n", kind, p ? "set" : "null");
  if (kind >= 0 && kind < 4) Procs[kind] = p;
}
void SetEngineInitParametrs(int32_t w, int32_t h, int32_t bits, int32_t freq, int32_t full,
                            int32_t r1, int32_t r2, int32_t r3) {
  printf("SetEngineInitParametrs %d %d %d %d %d %d %d %d\n", w, h, bits, freq, full, r1, r2, r3);
}
void StartEngine(void) {
  puts("StartEngine");
  fflush(stdout);
}
