// The M62's hooks live in their concern's files: m62_load.cpp (load, free, preset),
// m62_steps.cpp and m62_air.cpp (stages), m62_controls.cpp and m62_cab.cpp (engine thread).
