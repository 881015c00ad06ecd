// What a run cannot start without, checked by the program main before the engine opens its
// window: a locomotive model that is built, and the route's two track files. Whatever else is
// missing is a load error and the run goes on with it.
#pragma once

#include <string>
#include <string_view>

// The reason the run cannot start, as the user reads it; empty when it may start. Reads the
// settings (`LocomotiveType`, `RoutePath`) and the data under the data root.
std::string StartFailure();

// Adds Message, whole, to the load errors and writes errors.log with them, so a start that stops
// leaves its reason where a finished run leaves its load errors. Returns the file's full path, or
// empty when it could not be written.
std::string WriteStartFailure(const std::string& Message);

// Text for the start's message box, which does not wrap: each line broken at blanks into lines of
// at most Width characters (a longer word, a path, stays whole), so that a long reason and the
// list of models fit a 1024-point screen.
std::string BoxText(std::string_view Text, size_t Width = 80);
