#pragma once
// The physics module: colliders, rigid bodies, the physics world and its queries.

#include "platform/physics/camera_ray.h"
#include "platform/physics/collider.h"
#include "platform/physics/destructible.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
