#pragma once
// Checks the bytes of one Detour tile before Detour sees them. Detour trusts its tile data
// completely: a count too big, a vertex, polygon or detail index out of range, a neighbour
// link to a missing polygon or a bounding-volume node pointing outside its tree make it read
// and write outside the data (or overflow its fixed per-polygon stack arrays). A tile from a
// file - a shipped pack or the disk cache - passes this check first, so anything that reaches
// Detour is structurally sound whatever its checksum said.
//
// What is checked, in the order the data lies:
//   header   magic, version, the one tile at (0, 0, 0), every count in range and consistent
//            (off-mesh polygons after the ground ones, a detail mesh for every ground polygon,
//            at least one link slot), finite bounds of sane size, the size of the whole tile
//   vertices finite and of sane magnitude
//   polygons type, vertex count (3..6 ground, 2 off-mesh), vertex indices, neighbour links
//            (none, a border, or a ground polygon that exists and links back across the
//            same edge)
//   detail   vertex and triangle ranges inside their arrays, triangle corners inside the
//            polygon's own and its detail vertices, at least one triangle with a border edge
//   BV tree  leaves naming ground polygons, escape jumps inside the tree
//   off-mesh each connection on its own polygon, finite end points and radius, a valid side

#include <cstddef>
#include <string>

namespace engine {

// False with `problem` (a short phrase for the log) when Detour must not be given the tile.
bool check_nav_tile(const unsigned char* data, std::size_t size, std::string& problem);

}  // namespace engine
