#pragma once
// Navigation: NavMeshSource marks level geometry, NavigationWorld bakes the mesh and moves the
// agents, NavMeshAgent walks an object to its destination. Path queries: nav::calculate_path,
// nav::sample_position.

#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_source.h"
#include "platform/nav/navigation_world.h"

namespace engine {

// Registers NavigationWorld, NavMeshSource and NavMeshAgent so that scene files can name them.
void register_nav_types();

}  // namespace engine
