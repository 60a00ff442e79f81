/*
 * Makes the navigation component types known to the reflection system in one call.
 */
#include "platform/nav/nav.h"

#include "platform/scene/reflect.h"

namespace engine {

void register_nav_types() {
    register_types<NavigationWorld, NavMeshSource, NavMeshAgent>();
}

}  // namespace engine
