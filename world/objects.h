// Object kinds (a name bound to a model and its textures) and the objects placed in the world.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/world_state.h"

// Kinds of the other trains' vehicles: Folder + "traffic.ref" (Folder is "data\traffic\").
void LoadTrafficRef(std::string_view Folder);
// The route's kinds: Folder + "\objects.ref".
void LoadObjectsRef(std::string_view Folder);
// The route's placed objects from RouteDir + "\route1.map", then the route's kinds, then the
// model and textures of every object by its kind.
void LoadRouteMap(std::string_view RouteDir);

// Appends a kind from the TAB fields of a .ref line (name, model file, texture file, optional
// night texture file); the file names are relative to Folder. A file that cannot be opened, or a
// name that would leave Folder, adds ModelError or TextureError followed by Folder and the name.
void AddObjectKind(const std::vector<std::string>& Fields, std::string_view Folder,
                   std::string_view ModelError, std::string_view TextureError);

// The model of the first kind named Name that has one; 0 and a load error (once per name) when
// none has.
int32_t KindModel(std::string_view Name);
// The texture of the first kind named Name whose texture is not 0 (a failed load, -1, gives 0).
int32_t KindTexture(std::string_view Name);
// The night texture of the first kind named Name when above 0, else 0.
int32_t KindNightTexture(std::string_view Name);

// Looks the object's model and day texture up by its kind (the route's load does, or its first
// draw): what is missing then stays 0 and is looked up by name again only once more kinds have
// come (the scenario's), never every frame.
void ResolveObjectKind(TWorldObject& O);
// A kind the drawing names itself, looked up the same way.
const TWorldState::TNamedKind& ResolveNamedKind(TWorldState::TNamedKind& Kind,
                                                std::string_view Name);

// Appends an object with the first 20 characters of Name; its model and day texture are resolved
// when it is first drawn.
void AddWorldObject(std::string_view Name, double X, double Y, double Z, double RotX, double RotZ);
// Places an object Ahead metres along the own train's track from its head and Side metres to the
// right of it.
void AddStaticObject(std::string_view Name, double Ahead, double Side);
// Places an object near the start of track segment Segment, Side metres to the right.
void AddTracksideObject(std::string_view Name, int32_t Segment, double Side);
